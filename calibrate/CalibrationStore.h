#pragma once

#include "calibrate/CalibrationPoint.h"

#include <QMap>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The points captured by `kt70ctl calibrate ... capture`, kept between calls per module ID and
// channel, in one small JSON file:
//   {"modules": {"23100": {"1": [{"reference_c": 0.0, "ohms": 33620.6, "module_c": 0.01,
//                                  "captured": "2026-12-31T08:15:02.345+01:00"}, ...]}}}
class CalibrationStore {
public:
    static constexpr int kKeptPerChannel = 8; // older points fall off
    static constexpr const char* kFileName = "calibration-points.json";

    // The folder defaults to the application's data folder.
    explicit CalibrationStore(QString folder = defaultFolder());
    static QString defaultFolder();
    QString filePath() const;

    // A missing file is an empty store; a file that cannot be read or parsed is an error.
    bool load(QString* error = nullptr);
    // Written whole through a temporary file, so that an interrupted save leaves the old one.
    bool save(QString* error = nullptr) const;

    void addPoint(quint16 moduleId, int channel, const CalibrationPoint& point);
    std::vector<CalibrationPoint> points(quint16 moduleId, int channel) const;
    // The last two captured, oldest first.
    std::optional<std::pair<CalibrationPoint, CalibrationPoint>> lastTwo(quint16 moduleId, int channel) const;
    void clear(quint16 moduleId, int channel);

private:
    using Key = std::pair<quint16, int>;

    QString m_folder;
    QMap<Key, std::vector<CalibrationPoint>> m_points;
};
