/*
 * Turns temperatures and channel settings into display text; signedDegrees() and settings() both
 * build on degrees().
 */
#include "calibrate/CalibrationText.h"

#include <cmath>

namespace CalibrationText {

QString degrees(double celsius, int decimals)
{
    return QStringLiteral("%1 °C").arg(celsius, 0, 'f', decimals);
}

QString signedDegrees(double celsius)
{
    // Rounded before the sign is chosen: -0.004 becomes zero and so shows a plus.
    const double hundredths = std::round(celsius * 100.0) / 100.0;
    const double shown = hundredths == 0.0 ? 0.0 : hundredths; // no negative zero
    return (shown >= 0.0 ? QStringLiteral("+") : QString()) + degrees(shown);
}

QString settings(const ChannelSettings& s)
{
    return QStringLiteral("B %1, offset %2").arg(s.bValue).arg(degrees(s.offsetCelsius(), 1));
}

} // namespace CalibrationText
