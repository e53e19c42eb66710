#pragma once

#include "history/HistoryEvent.h"

#include <QByteArray>
#include <QString>

#include <functional>

// One kind of earlier file the import reads: a batch database, a calibration log, a poll record. A
// source recognises its files by their first bytes and hands their events over one at a time, so that
// a file of any size is read in flat memory.
class HistorySource {
public:
    using Take = std::function<void(HistoryEvent&)>;

    virtual ~HistorySource() = default;
    // What the import calls these files in its report: "batch database", "poll record".
    virtual QString name() const = 0;
    // Whether the file (its first 4 KiB given) is one of this source's.
    virtual bool accepts(const QString& path, const QByteArray& head) const = 0;
    // Every event in the file, whose SHA-256 the import has already taken; false, with the reason, when
    // it cannot be read (events taken before stay taken).
    virtual bool read(const QString& path, const QString& sha256, const Take& take, QString* error) const = 0;
};
