/*
 * Compares and describes the tool's line settings.
 */
#include "sim/ToolLine.h"

bool ToolLine::matches(const LineSettings& module) const
{
    // Both directions must agree; an input rate of 0 follows the output rate.
    const bool rateMatches = outputBaud == module.baud && (inputBaud == 0 || inputBaud == module.baud);
    const bool moduleTwoStop = module.stopBits != LineSettings::StopBits::One;
    return rateMatches && twoStopBits == moduleTwoStop;
}

QString ToolLine::text() const
{
    QString rate = QString::number(outputBaud);
    // Unequal rates show as output/input, such as "19200/9600 bit/s, 1 stop bit".
    if (inputBaud != 0 && inputBaud != outputBaud)
        rate += QStringLiteral("/%1").arg(inputBaud);
    return QStringLiteral("%1 bit/s, %2")
        .arg(rate, twoStopBits ? QStringLiteral("2 stop bits") : QStringLiteral("1 stop bit"));
}
