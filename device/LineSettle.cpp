#include "device/LineSettle.h"

#include <algorithm>

namespace {

// Signed difference of two tick counts, right across the counter's wrap.
qint32 since(quint32 now, quint32 then)
{
    return qint32(now - then);
}

bool mistakable(quint8 missed, quint8 next)
{
    // A request to station 0 takes an answer from any station, and a request to station 0 is answered
    // under the module's own address.
    return missed == next || missed == 0 || next == 0;
}

} // namespace

void LineSettle::noteMiss(quint8 station, const Framing& framing, quint32 sentAt)
{
    m_misses.push_back(Miss{station, framing, sentAt});
}

void LineSettle::noteStray(quint32 at)
{
    m_strayAt = at;
    m_anyStray = true;
}

std::chrono::milliseconds LineSettle::remaining(const Miss& miss, quint32 now) const
{
    quint32 quietFrom = miss.sentAt;
    if (m_anyStray && since(m_strayAt, quietFrom) > 0)
        quietFrom = m_strayAt;
    const qint64 left = m_settle.count() - since(now, quietFrom);
    return std::chrono::milliseconds(std::max<qint64>(0, left));
}

void LineSettle::dropSettled(quint32 now)
{
    std::erase_if(m_misses, [&](const Miss& m) { return remaining(m, now).count() == 0; });
}

std::chrono::milliseconds LineSettle::waitFor(quint8 station, const Framing& framing, quint32 now)
{
    dropSettled(now);
    std::chrono::milliseconds wait{0};
    for (const Miss& m : m_misses) {
        if (m.framing == framing && mistakable(m.station, station))
            wait = std::max(wait, remaining(m, now));
    }
    return wait;
}

std::chrono::milliseconds LineSettle::waitBeforeClose(quint32 now)
{
    dropSettled(now);
    std::chrono::milliseconds wait{0};
    for (const Miss& m : m_misses)
        wait = std::max(wait, remaining(m, now));
    return wait;
}
