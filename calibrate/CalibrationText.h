#pragma once

#include "calibrate/CalibrationPoint.h"

#include <QString>

// Temperatures and settings as the window, kt70ctl and the certificate show them.
namespace CalibrationText {

// "-1.14 °C"
QString degrees(double celsius, int decimals = 2);
// "+0.03 °C", "-0.12 °C"; a value that rounds to zero is "+0.00 °C", never "-0.00 °C".
QString signedDegrees(double celsius);
// "B 4147, offset 0.0 °C"
QString settings(const ChannelSettings& settings);

} // namespace CalibrationText
