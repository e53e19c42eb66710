#pragma once

#include <QtGlobal>

#include <chrono>

// A reply on its way out at the line's rate: byte i has left once start + (i + 1) characters have passed.
// It is written in chunks of about kChunk worth of bytes, each as soon as its last byte would have left,
// so the tool never sees a byte earlier than a wire would bring it.
struct ReplySchedule {
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kChunk{1};

    Clock::time_point start;   // the first start bit
    Clock::duration character; // one character on the line
    qsizetype size = 0;

    // When the first count bytes have left.
    Clock::time_point doneAt(qsizetype count) const { return start + character * count; }
    Clock::time_point end() const { return doneAt(size); }
    // How many bytes have left by now.
    qsizetype dueBy(Clock::time_point now) const;
    // When to write next, with sent bytes written already.
    Clock::time_point nextWrite(qsizetype sent) const;
};
