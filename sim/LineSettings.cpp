/*
 * Converts baud rates to and from list positions and framing to and from text, and derives from
 * the rate the silence that ends a frame.
 */
#include "sim/LineSettings.h"

#include "device/RegisterMap.h"

#include <algorithm>
#include <array>

namespace {

// baudAtPosition() checks its index against kBaudPositions and not the table's own size, so the
// two must agree.
static_assert(kModuleBaudPositions.size() == LineSettings::kBaudPositions);

constexpr int kBitsPerCharacter = 11; // start, 8 data, parity or second stop, stop

double stopBitsOf(LineSettings::StopBits stop)
{
    switch (stop) {
    case LineSettings::StopBits::OneAndHalf:
        return 1.5;
    case LineSettings::StopBits::Two:
        return 2;
    case LineSettings::StopBits::One:
        break;
    }
    return 1;
}

} // namespace

QString LineSettings::text() const
{
    return QStringLiteral("%1 %2").arg(baud).arg(framingText(parity, stopBitsOf(stopBits)));
}

quint32 LineSettings::baudAtPosition(int position)
{
    if (position < 0 || position >= kBaudPositions)
        return 0;
    return quint32(kModuleBaudPositions[std::size_t(position)].value);
}

int LineSettings::positionOfBaud(quint32 baud)
{
    // Rate 0 goes straight to position 0, whatever the table holds.
    if (baud == 0)
        return 0;
    const auto it = std::find_if(kModuleBaudPositions.begin(), kModuleBaudPositions.end(),
                                 [baud](const ListEntry& e) { return quint32(e.value) == baud; });
    return it == kModuleBaudPositions.end() ? 0 : int(it - kModuleBaudPositions.begin());
}

std::chrono::microseconds LineSettings::frameGap() const
{
    // Without a rate there is no character time, and the division below would be by zero.
    if (baud == 0)
        return kMinFrameGap;
    // At 9600 baud 38.5 bits last 4010 µs; at 38400 they last 1002 µs, so the minimum of 2000
    // applies. The fraction of a microsecond is cut.
    const std::chrono::microseconds gap{qint64(3.5 * kBitsPerCharacter * 1e6 / double(baud))};
    return std::max(gap, kMinFrameGap);
}

std::optional<LineSettings::Parity> parityFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("none"))
        return LineSettings::Parity::None;
    if (t == QLatin1String("odd"))
        return LineSettings::Parity::Odd;
    if (t == QLatin1String("even"))
        return LineSettings::Parity::Even;
    return std::nullopt;
}

// Only these three spellings match once the ends are trimmed; "1.0" gives nothing.
std::optional<LineSettings::StopBits> stopBitsFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("1"))
        return LineSettings::StopBits::One;
    if (t == QLatin1String("1.5"))
        return LineSettings::StopBits::OneAndHalf;
    if (t == QLatin1String("2"))
        return LineSettings::StopBits::Two;
    return std::nullopt;
}
