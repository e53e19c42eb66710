/*
 * Works out how long polling takes from the frames' wire time, the silences and the modules'
 * turnaround. Station time builds on wire time, and the interval multiplies it by the stations;
 * turnaroundOf() goes the other way, from a measured round trip back to the turnaround.
 */
#include "chamber/LineCapacity.h"

#include "device/RegisterMap.h"

#include <algorithm>

namespace {

using std::chrono::microseconds;

constexpr int kReadRequestBytes = 8; // station, function, address, count, CRC
constexpr int kReplyOverhead = 5;    // station, function, byte count, CRC
constexpr microseconds kFastGap{1750};
constexpr double kGapCharacters = 3.5;

microseconds silence(const PortSettings& s)
{
    if (s.baud > 19200)
        return kFastGap;
    return microseconds(qint64(kGapCharacters * double(s.wireTime(1).count())));
}

} // namespace

microseconds LineCapacity::wireOnly() const
{
    microseconds total{0};
    // Each contiguous run needs its own request and reply: runs of 2 and 1 registers cost 16 bytes
    // out, 9 + 7 back and four silences.
    for (const RegisterRun& run : contiguousRuns(params))
        total += settings.wireTime(kReadRequestBytes) + settings.wireTime(kReplyOverhead + 2 * run.count()) +
                 2 * silence(settings);
    return total;
}

microseconds LineCapacity::perStation() const
{
    return wireOnly() + turnaround * std::max<qsizetype>(1, contiguousRuns(params).size());
}

std::chrono::milliseconds LineCapacity::shortestInterval(int stations) const
{
    return std::chrono::ceil<std::chrono::milliseconds>(perStation() * std::max(1, stations));
}

double LineCapacity::wireLimitedRate() const
{
    const microseconds one = wireOnly();
    return one.count() > 0 ? 1e6 / double(one.count()) : 0.0;
}

microseconds LineCapacity::turnaroundOf(std::chrono::milliseconds roundTrip) const
{
    int shortestReply = 0;
    for (const RegisterRun& run : contiguousRuns(params))
        shortestReply = shortestReply == 0 ? run.count() : std::min(shortestReply, run.count());
    // The silence after the request is in the round trip too, and perStation() counts it already.
    const microseconds wire = settings.wireTime(kReadRequestBytes) + silence(settings) +
                              settings.wireTime(kReplyOverhead + 2 * shortestReply);
    // A round trip in whole milliseconds can come out below the computed wire time, so the result
    // stops at 0.
    return std::max(microseconds(0), microseconds(roundTrip) - wire);
}

microseconds LineCapacity::withMargin(microseconds seen)
{
    constexpr microseconds kTick{1000};
    // A quarter more, but at least 1 ms: 10 ms becomes 12.5 ms, 2 ms becomes 3 ms.
    return seen + std::max(kTick, seen / 4);
}
