#pragma once

#include "history/HistorySource.h"

// An earlier batch database (units.sqlite of another bench, a copy kept with a batch's papers): each
// unit with an ID becomes its module's batch event. Opened read-only: the file is never changed.
class BatchDatabaseSource : public HistorySource {
public:
    QString name() const override { return QStringLiteral("batch database"); }
    bool accepts(const QString& path, const QByteArray& head) const override;
    bool read(const QString& path, const QString& sha256, const Take& take, QString* error) const override;
};
