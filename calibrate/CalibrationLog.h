#pragma once

#include "calibrate/CalibrationPoint.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One calibration as the log keeps it.
struct CalibrationRecord {
    QDateTime time;
    quint16 moduleId = 0;
    int channel = 1;
    CalibrationPoint point1;
    CalibrationPoint point2;
    ChannelSettings before;
    ChannelSettings after;
    double zeroAtCelsius = 0.0;
    // Re-measured after writing: the bath's reference then and the module's reading minus it.
    std::optional<double> checkReferenceCelsius;
    std::optional<double> residualCelsius;
};

// The calibration log: a CSV file with one row per calibration, appended, never rewritten.
//   time,module_id,channel,ref1_c,ohms1,ref2_c,ohms2,old_b,old_offset_c,new_b,new_offset_c,zero_at_c,
//   check_ref_c,residual_c
class CalibrationLog {
public:
    static constexpr const char* kFileName = "kt70_calibration_log.csv";

    explicit CalibrationLog(QString path = defaultPath());
    // In the user's documents folder, beside the poll records.
    static QString defaultPath();
    QString path() const { return m_path; }

    static QString headerRow();
    static QString formatRow(const CalibrationRecord& record);

    // Creates the file with its header row, or appends to a log with the same header; anything else
    // is refused and left as it was.
    bool append(const CalibrationRecord& record, QString* error = nullptr) const;

private:
    QString m_path;
};
