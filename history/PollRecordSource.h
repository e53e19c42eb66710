#pragma once

#include "history/HistorySource.h"

// A poll record (record/README.md) whose runs ended with verdict lines: each chamber run gives an
// event per module ("station 3 (ID 23100): PASS"), each soak run one for its module. Read line by line,
// keeping only the header and verdict lines, so that a record of any length takes flat memory. Runs
// without a verdict (a plain monitor record) give nothing.
class PollRecordSource : public HistorySource {
public:
    QString name() const override { return QStringLiteral("poll record"); }
    bool accepts(const QString& path, const QByteArray& head) const override;
    bool read(const QString& path, const QString& sha256, const Take& take, QString* error) const override;
};
