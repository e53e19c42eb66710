#pragma once

#include "sim/ToolLine.h"

#include <QByteArray>

#include <chrono>
#include <optional>

// Cuts the received byte stream into frames the way an RTU slave does: a frame ends when the line has
// been silent for the frame gap. A pseudo-terminal hands over a chunk at once; the frame's end on a wire
// comes when the chunk's last byte would have crossed it at one character each, and the gap counts from
// there. Each chunk carries the line settings the sender had applied; chunks sent at different settings
// (or unknown ones) leave the frame without settings, which no station receives.
class FrameAssembler {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxFrame = 256; // the longest RTU frame

    struct Frame {
        QByteArray bytes;
        std::optional<ToolLine> line;
        bool overrun = false;  // more than kMaxFrame bytes without a gap; bytes holds the first kMaxFrame
        Clock::time_point end; // when its last byte has crossed the wire
    };

    explicit FrameAssembler(std::chrono::microseconds gap);

    void setGap(std::chrono::microseconds gap) { m_gap = gap; }
    void append(const QByteArray& bytes, Clock::time_point now, const std::optional<ToolLine>& line,
                Clock::duration character = {});
    bool pending() const { return m_started; }
    // When the frame being received ends if no further byte comes.
    Clock::time_point frameEnd() const { return m_frame.end + m_gap; }
    // The frame once its gap has passed.
    std::optional<Frame> take(Clock::time_point now);
    void discard();

private:
    std::chrono::microseconds m_gap;
    Frame m_frame;
    bool m_started = false;
};
