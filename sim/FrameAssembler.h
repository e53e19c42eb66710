#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

// Cuts the received byte stream into frames the way an RTU slave does: a frame ends when the line has
// been silent for the frame gap. Each chunk says whether it arrived while the sender's line settings
// matched the module's; one mismatched chunk spoils the whole frame.
class FrameAssembler {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxFrame = 256; // the longest RTU frame

    struct Frame {
        QByteArray bytes;
        bool lineMatched = true;
        bool overrun = false; // more than kMaxFrame bytes without a gap; bytes holds the first kMaxFrame
    };

    explicit FrameAssembler(std::chrono::microseconds gap);

    void setGap(std::chrono::microseconds gap) { m_gap = gap; }
    void append(const QByteArray& bytes, Clock::time_point now, bool lineMatched);
    bool pending() const { return m_started; }
    // When the frame being received ends if no further byte comes.
    Clock::time_point frameEnd() const { return m_lastByte + m_gap; }
    // The frame once its gap has passed.
    std::optional<Frame> take(Clock::time_point now);
    void discard();

private:
    std::chrono::microseconds m_gap;
    Frame m_frame;
    bool m_started = false;
    Clock::time_point m_lastByte{};
};
