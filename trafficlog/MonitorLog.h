#pragma once

#include "trafficlog/LogError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// What the monitor holds, entry by entry with the time each came, so that a save carries time
// stamps whether or not the monitor shows them. Keeps the last maxEntries, as the monitor does.
class MonitorLog {
public:
    struct Entry {
        QDateTime time; // local
        QString text;   // as the monitor was given it, lines joined by CR LF
    };

    explicit MonitorLog(int maxEntries = 20000) : m_maxEntries(maxEntries) {}

    void add(const QDateTime& time, const QString& text);
    void clear() { m_entries.clear(); }
    const QList<Entry>& entries() const { return m_entries; }

    // One entry per line as the monitor shows them (CR LF become line ends), stamped or not.
    QString text(bool stamps) const;
    // Writes text(true) as UTF-8 (a device or a FIFO in place, a regular file through a temporary one);
    // nothing when it worked, else the kind with the file and the system's reason in *reason.
    std::optional<LogError> save(const QString& path, QString* reason = nullptr) const;

private:
    int m_maxEntries;
    QList<Entry> m_entries;
};
