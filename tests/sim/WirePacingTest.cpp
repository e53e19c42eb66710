#include "sim/WirePacing.h"
#include "sim/ReplySchedule.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using P = LineSettings::Parity;
using S = LineSettings::StopBits;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d)
{
    return duration<double, std::milli>(d).count();
}

TEST(WirePacingBits, StartDataParityAndStop)
{
    const struct {
        LineSettings line;
        double bits;
    } cases[] = {
        {{9600, P::None, S::One}, 10}, {{9600, P::Even, S::One}, 11}, {{9600, P::Odd, S::One}, 11},
        {{9600, P::None, S::Two}, 11}, {{9600, P::Even, S::Two}, 12}, {{9600, P::None, S::OneAndHalf}, 10.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(WirePacing::bitsPerCharacter(c.line), c.bits) << qPrintable(c.line.text());
}

// A ten-register read (8 bytes out, 25 back) at 9600 8N1: 8 x 10 / 9600 = 8.333 ms on the line, then
// 3.5 x 10 / 9600 = 3.646 ms of gap and 1 ms of processing, then 25 x 10 / 9600 = 26.042 ms of reply:
// 39.021 ms. At 115200 8N1 the gap is the 2 ms floor: 0.694 + 3 + 2.170 = 5.865 ms. At 9600 8E1 each
// character is 11 bits: 9.167 + 5.010 + 28.646 = 42.823 ms.
TEST(WirePacingTimes, TenRegisterReadAtItsRate)
{
    const struct {
        LineSettings line;
        double request, turnaround, reply;
    } cases[] = {
        {{9600, P::None, S::One}, 8.333, 4.646, 26.042},
        {{115200, P::None, S::One}, 0.694, 3.000, 2.170},
        {{9600, P::Even, S::One}, 9.167, 5.010, 28.646},
    };
    for (const auto& c : cases) {
        const WirePacing pacing(c.line);
        EXPECT_NEAR(ms(pacing.characters(8)), c.request, 0.001) << qPrintable(c.line.text());
        EXPECT_NEAR(ms(pacing.turnaround(0ms)), c.turnaround, 0.001) << qPrintable(c.line.text());
        EXPECT_NEAR(ms(pacing.characters(25)), c.reply, 0.001) << qPrintable(c.line.text());
    }
    EXPECT_NEAR(ms(WirePacing({9600, P::None, S::One}).turnaround(5ms)), 9.646, 0.001) << "plus --delay-ms";
}

TEST(WirePacingTimes, ChunkQueuesBehindABusyLine)
{
    const WirePacing pacing({9600, P::None, S::One});
    const Clock::time_point t0 = Clock::time_point() + 1h;
    EXPECT_NEAR(ms(pacing.carried(t0, t0, 8) - t0), 8.333, 0.001);
    EXPECT_NEAR(ms(pacing.carried(t0 + 5ms, t0, 4) - t0), 5 + 4.167, 0.001) << "waits for the line";
    EXPECT_NEAR(ms(pacing.carried(t0, t0 + 20ms, 1) - t0), 21.042, 0.001) << "idle line starts at the write";
}

// At 9600 one character takes longer than a chunk, so the reply goes byte by byte, each when its stop
// bit would have left; at 115200 about a millisecond's worth (11 bytes) goes at once.
TEST(ReplyScheduleTest, BytesLeaveNoEarlierThanOnTheWire)
{
    const Clock::time_point t0 = Clock::time_point() + 1h;
    const ReplySchedule slow{t0, WirePacing({9600, P::None, S::One}).characters(1), 25};
    EXPECT_EQ(slow.dueBy(t0 - 1ms), 0);
    EXPECT_EQ(slow.dueBy(t0 + 1ms), 0);
    EXPECT_EQ(slow.dueBy(t0 + 1042us), 1);
    EXPECT_EQ(slow.dueBy(t0 + 10ms), 9);
    EXPECT_EQ(slow.dueBy(t0 + 1s), 25);
    EXPECT_EQ(slow.nextWrite(0), slow.doneAt(1));
    EXPECT_EQ(slow.nextWrite(24), slow.end());
    EXPECT_NEAR(ms(slow.end() - t0), 26.042, 0.001);

    const ReplySchedule fast{t0, WirePacing({115200, P::None, S::One}).characters(1), 25};
    EXPECT_EQ(fast.nextWrite(0), fast.doneAt(11));
    EXPECT_EQ(fast.nextWrite(22), fast.end()) << "the last chunk is the rest";
    EXPECT_EQ(fast.dueBy(fast.nextWrite(0)), 11);
}

} // namespace
