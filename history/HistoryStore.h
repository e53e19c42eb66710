#pragma once

#include "history/HistoryEvent.h"
#include "history/HistoryFilter.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <functional>

// Every module's history in one SQLite file (the one the batch keeps its units in). Each event goes in
// as one transaction with its values, so that a kill or a power cut leaves the whole event or none of it;
// the file is in WAL mode, so that the window and kt70ctl can write at once, each waiting its turn.
class HistoryStore {
public:
    enum class Added { New, Known, Failed };

    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // kt70tool/units.sqlite in the user's data folder: the batch's database, which holds the history.
    static QString defaultPath();

    // Opens, creating or migrating it (HistorySchema); false, with error(), when it is refused.
    bool open(const QString& path);
    void close();
    bool isOpen() const;
    const QString& path() const { return m_path; }
    const QString& error() const { return m_error; }
    QSqlDatabase database() const;

    // Writes the event whole and sets its rowId; Known (nothing written) when its sourceKey is in already.
    Added add(HistoryEvent& event);
    bool record(HistoryEvent& event) { return add(event) != Added::Failed; }
    // The event on a connection whose transaction the caller holds (the batch writes its unit and the
    // unit's event in one).
    static Added insert(QSqlDatabase db, HistoryEvent& event, QString* error);

    // The events the filter lets through, oldest first.
    QVector<HistoryEvent> events(const HistoryFilter& filter);
    // The same one at a time, for exports of any size; false, with error(), when reading failed.
    bool forEach(const HistoryFilter& filter, const std::function<void(const HistoryEvent&)>& take);
    bool knows(quint16 moduleId);

    // Files taken by an import, by their SHA-256.
    bool wasImported(const QString& sha256);
    bool markImported(const QString& sha256, const QString& path, int events);

private:
    QString m_connection;
    QString m_path;
    QString m_error;
};
