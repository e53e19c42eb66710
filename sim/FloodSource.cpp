/*
 * Works out how many bytes a line at this rate would have carried since restart() and returns
 * those not yet handed out.
 */
#include "sim/FloodSource.h"

#include <algorithm>

// The 1 bit keeps m_state from starting at zero, where xorshift would stay.
FloodSource::FloodSource(quint32 baud, quint32 seed)
    : m_bytesPerSecond(std::max(baud / 10, 1u)), m_state(seed | 1u)
{
}

void FloodSource::restart(Clock::time_point now)
{
    m_origin = now;
    m_sent = 0;
}

QByteArray FloodSource::take(Clock::time_point now)
{
    using namespace std::chrono;
    const qint64 elapsedUs = duration_cast<microseconds>(now - m_origin).count();
    const qint64 due = elapsedUs * qint64(m_bytesPerSecond) / 1'000'000;
    const qint64 backlog = duration_cast<microseconds>(kMaxBacklog).count() * m_bytesPerSecond / 1'000'000;
    // After 3 s without a call at 9600 baud, due is 2880 and the backlog 96, so the first 2784
    // bytes are skipped.
    m_sent = std::max(m_sent, due - backlog);
    QByteArray bytes;
    bytes.reserve(qsizetype(std::max<qint64>(due - m_sent, 0)));
    for (; m_sent < due; ++m_sent)
        bytes.append(char(nextByte()));
    return bytes;
}

// xorshift32: reproducible noise without the cost of a real generator.
quint8 FloodSource::nextByte()
{
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return quint8(m_state >> 24);
}
