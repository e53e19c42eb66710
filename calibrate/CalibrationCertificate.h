#pragma once

#include "calibrate/CalibrationLog.h"

#include <QString>

// The one-page calibration certificate, as PDF: the module and channel, both points, the settings
// before and after, and the residual re-measured after writing. The same page for the window and for
// kt70ctl. Drawing needs a QGuiApplication (kt70ctl runs one on the offscreen platform).
class CalibrationCertificate {
public:
    // The file name the window proposes: kt70_calibration_<id>_ch<N>_<yyyyMMdd-HHmmss>.pdf
    static QString fileName(const CalibrationRecord& record);
    // The page as HTML, for the PDF and for tests that read what it says.
    static QString html(const CalibrationRecord& record);
    // Writes the PDF, replacing a file of that name; false with the reason when it cannot.
    static bool write(const CalibrationRecord& record, const QString& path, QString* error = nullptr);
};
