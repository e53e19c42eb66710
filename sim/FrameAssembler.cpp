/*
 * Gathers chunks into one frame and hands it out once the gap after its computed end has passed.
 */
#include "sim/FrameAssembler.h"

#include <algorithm>

FrameAssembler::FrameAssembler(std::chrono::microseconds gap) : m_gap(gap) {}

void FrameAssembler::append(const QByteArray& bytes, Clock::time_point now,
                            const std::optional<ToolLine>& line, Clock::duration character)
{
    if (bytes.isEmpty())
        return;
    if (!m_started) {
        m_frame.line = line;
        m_frame.end = now;
    } else if (!line || !m_frame.line || !(*line == *m_frame.line)) {
        m_frame.line.reset();
    }
    m_started = true;
    // A chunk that arrives before the last one has crossed queues behind it: with the end at 10
    // ms, 8 bytes at 1 ms each arriving at 5 ms give 18 ms, not 13.
    m_frame.end = std::max(m_frame.end, now) + character * bytes.size();
    const qsizetype room = kMaxFrame - m_frame.bytes.size();
    if (bytes.size() > room)
        m_frame.overrun = true;
    m_frame.bytes.append(bytes.left(room));
}

std::optional<FrameAssembler::Frame> FrameAssembler::take(Clock::time_point now)
{
    if (!m_started || now < frameEnd())
        return std::nullopt;
    Frame done = std::move(m_frame);
    discard();
    return done;
}

void FrameAssembler::discard()
{
    m_frame = Frame{};
    m_started = false;
}
