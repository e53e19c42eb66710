#pragma once

#include "sim/LineSettings.h"

#include <QtGlobal>

#include <chrono>

// How long a serial line at the module's settings takes to carry characters, and how long the module
// waits before it answers. A pseudo-terminal carries bytes at once; the simulator uses these figures to
// hold its replies back until a wire at the same rate would have delivered them.
class WirePacing {
public:
    using Clock = std::chrono::steady_clock;
    // The module's own processing time, after it has seen the request's end.
    static constexpr std::chrono::milliseconds kProcessing{1};

    explicit WirePacing(const LineSettings& line);

    // 1 start bit, 8 data bits, the parity bit if any and the stop bits: 10 for 8N1, 11 for 8E1 or 8N2.
    static double bitsPerCharacter(const LineSettings& line);
    Clock::duration characters(double count) const;
    // From the request's last stop bit to the reply's first start bit: the frame gap (3.5 characters,
    // not under the frame-gap floor), the processing time, and an extra delay.
    Clock::duration turnaround(std::chrono::milliseconds extra) const;
    // When the last byte of a chunk written at `written` has crossed a line that is busy until lineFree.
    Clock::time_point carried(Clock::time_point lineFree, Clock::time_point written, qsizetype bytes) const;

private:
    std::chrono::nanoseconds m_character;
};
