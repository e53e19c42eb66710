/*
 * Turns line settings into one character's duration, rounded to nanoseconds, from which the other
 * times are derived.
 */
#include "sim/WirePacing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStartAndData = 1 + 8;

double stopBits(LineSettings::StopBits stop)
{
    switch (stop) {
    case LineSettings::StopBits::OneAndHalf:
        return 1.5;
    case LineSettings::StopBits::Two:
        return 2.0;
    case LineSettings::StopBits::One:
        break;
    }
    return 1.0;
}

} // namespace

// A rate of 0 counts as 1, which avoids dividing by zero. 9600 bit/s at 8N1 gives 10 bits, or
// 1'041'667 ns.
WirePacing::WirePacing(const LineSettings& line)
    : m_character(std::llround(bitsPerCharacter(line) * 1e9 / double(std::max(line.baud, 1u))))
{
}

double WirePacing::bitsPerCharacter(const LineSettings& line)
{
    const double parity = line.parity == LineSettings::Parity::None ? 0.0 : 1.0;
    return kStartAndData + parity + stopBits(line.stopBits);
}

WirePacing::Clock::duration WirePacing::characters(double count) const
{
    return std::chrono::nanoseconds(std::llround(count * double(m_character.count())));
}

// At 9600 8N1, 3.5 characters are about 3.65 ms; unless the floor is higher, processing makes that
// 4.65 ms before the extra.
WirePacing::Clock::duration WirePacing::turnaround(std::chrono::milliseconds extra) const
{
    const Clock::duration gap = std::max<Clock::duration>(characters(3.5), LineSettings::kMinFrameGap);
    return gap + kProcessing + extra;
}

// A chunk written while the line is busy starts at lineFree, otherwise at once.
WirePacing::Clock::time_point WirePacing::carried(Clock::time_point lineFree, Clock::time_point written,
                                                  qsizetype bytes) const
{
    return std::max(lineFree, written) + characters(double(bytes));
}
