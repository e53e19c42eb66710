#pragma once

#include "history/HistorySource.h"

// The import's reader of earlier calibration logs (kt70_calibration_log.csv): each row a calibration
// of its module, keyed as the calibration's own event is, so that a row written since the history
// began is not taken twice.
class CalibrationLogSource : public HistorySource {
public:
    QString name() const override { return QStringLiteral("calibration log"); }
    bool accepts(const QString& path, const QByteArray& head) const override;
    bool read(const QString& path, const QString& sha256, const Take& take, QString* error) const override;
};

// The captured points of `kt70ctl calibrate capture` (calibration-points.json): checked readable, but
// they are no calibration until applied, and an applied one is in the log, so they give no event.
class CalibrationStoreSource : public HistorySource {
public:
    QString name() const override { return QStringLiteral("calibration points"); }
    bool accepts(const QString& path, const QByteArray& head) const override;
    bool read(const QString& path, const QString& sha256, const Take& take, QString* error) const override;
};
