#include "FrameAssembler.h"

FrameAssembler::FrameAssembler(std::chrono::microseconds gap) : m_gap(gap) {}

void FrameAssembler::append(const QByteArray& bytes, Clock::time_point now, bool lineMatched)
{
    if (bytes.isEmpty())
        return;
    m_started = true;
    m_lastByte = now;
    m_frame.lineMatched = m_frame.lineMatched && lineMatched;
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
