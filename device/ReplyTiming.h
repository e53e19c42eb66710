#pragma once

#include <algorithm>
#include <chrono>

// The module's timing as every master on the line allows for it: the window, kt70ctl and the tool
// windows all take these figures, so that a module one of them reaches is reached by all.
namespace ReplyTiming {

// How long a module may take between the end of a request and the start of its reply.
inline constexpr std::chrono::milliseconds kTurnaround{250};
// After a request that got no reply, how long the line must stay quiet before a request that could
// take that reply for its own goes out.
inline constexpr std::chrono::milliseconds kSettle{1000};
// The settle time is never shorter than this many turnaround allowances.
inline constexpr int kSettleTurnarounds = 4;

// The settle time that goes with an allowance.
constexpr std::chrono::milliseconds settleFor(std::chrono::milliseconds turnaround,
                                              std::chrono::milliseconds settle = kSettle)
{
    return std::max(settle, kSettleTurnarounds * turnaround);
}

} // namespace ReplyTiming
