/*
 * Tests the timing of the monitor loop in virtual time. The loop calls a fake poll, which stores
 * the loop's callback and arms a reply timer; when that timer ticks, the callback is called and
 * the loop emits a row. Advancing the clock drives it all, so each test can state exact times and
 * poll counts.
 */
#include "ctl/MonitorLoop.h"

#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A poll that answers after a set virtual time, with the poll's number as its reading.
class MonitorLoopTest : public ::testing::Test {
protected:
    // Must be declared before m_replyTimer, which is created from it.
    VirtualClock m_clock;
    std::unique_ptr<Timer> m_replyTimer = m_clock.createTimer();
    MonitorLoop::Done m_pending;
    int m_polls = 0;
    int m_pollMs = 100;
    std::vector<PollRow> m_rows;
    bool m_finished = false;

    // Call it once per test, since each call connects the reply timer again. The connections
    // capture this, so the loop must not outlive the fixture.
    std::unique_ptr<MonitorLoop> make(std::chrono::milliseconds interval, std::optional<int> count)
    {
        connect(m_replyTimer.get());
        auto loop = std::make_unique<MonitorLoop>(
            m_clock, interval, count,
            [this](MonitorLoop::Done done) {
                ++m_polls;
                m_pending = std::move(done);
                m_replyTimer->setInterval(m_pollMs);
                m_replyTimer->setEnabled(true);
            },
            [] { return QDateTime(QDate(2026, 12, 31), QTime(8, 0)); });
        QObject::connect(loop.get(), &MonitorLoop::row, [this](const PollRow& r) { m_rows.push_back(r); });
        QObject::connect(loop.get(), &MonitorLoop::finished, [this] { m_finished = true; });
        return loop;
    }

    void connect(Timer* t)
    {
        QObject::connect(t, &Timer::Tick, [this] {
            // The timer would otherwise keep ticking; switching it off makes each poll answer
            // once.
            m_replyTimer->setEnabled(false);
            if (!m_pending)
                return;
            // Moved out and cleared before the call, because done() may start the next poll at
            // once and store a new callback in m_pending; clearing it afterwards would lose that
            // one.
            MonitorLoop::Done done = std::move(m_pending);
            m_pending = nullptr;
            // Odd polls answer with their own number, even ones report NoReply without a value. It
            // is worked out before done(), which may raise m_polls.
            const bool silent = m_polls % 2 == 0;
            done({{silent ? std::nullopt : std::optional<double>(m_polls)},
                  silent ? PollOutcome::NoReply : PollOutcome::Ok});
        });
    }

    std::vector<qint64> elapsed() const
    {
        std::vector<qint64> ms;
        for (const PollRow& r : m_rows)
            ms.push_back(r.elapsed.count());
        return ms;
    }
};

TEST_F(MonitorLoopTest, OneRowPerIntervalFailuresIncludedUntilTheCount)
{
    auto loop = make(1000ms, 3);
    loop->start();
    m_clock.advance(5000);
    // Elapsed time is that of the poll's start, not of its answer 100 ms later. The clock runs
    // well past the third poll to show that no fourth follows.
    EXPECT_EQ(elapsed(), (std::vector<qint64>{0, 1000, 2000}));
    ASSERT_EQ(m_rows.size(), 3u);
    EXPECT_EQ(m_rows[0].values.front(), 1.0);
    EXPECT_EQ(m_rows[1].outcome, PollOutcome::NoReply);
    EXPECT_FALSE(m_rows[1].values.front());
    EXPECT_EQ(m_rows[2].outcome, PollOutcome::Ok);
    EXPECT_EQ(m_rows[0].time, QDateTime(QDate(2026, 12, 31), QTime(8, 0)));
    EXPECT_TRUE(m_finished);
    EXPECT_EQ(m_polls, 3);
}

TEST_F(MonitorLoopTest, SlowPollsGoBackToBackWithoutABurst)
{
    m_pollMs = 1500;
    auto loop = make(1000ms, std::nullopt);
    loop->start();
    // Polls run from 0, 1500 and 3000 ms and the fourth starts at 4500, so at 4600 there are four
    // polls but only three rows.
    m_clock.advance(4600);
    // Ticks at 1000 and 2000 fall inside the first two polls: each starts the next one poll, no more.
    EXPECT_EQ(elapsed(), (std::vector<qint64>{0, 1500, 3000}));
    EXPECT_EQ(m_polls, 4);
    EXPECT_FALSE(m_finished);
}

// Interval 0: each poll starts the moment the last one ended, and only then.
TEST_F(MonitorLoopTest, IntervalZeroPollsBackToBack)
{
    m_pollMs = 7;
    auto loop = make(0ms, 5);
    loop->start();
    m_clock.advance(1000);
    EXPECT_EQ(elapsed(), (std::vector<qint64>{0, 7, 14, 21, 28}));
    EXPECT_EQ(m_polls, 5) << "no poll after the count";
    EXPECT_TRUE(m_finished);
}

TEST_F(MonitorLoopTest, StopEndsAtOnceAndDropsTheReplyInFlight)
{
    auto loop = make(1000ms, std::nullopt);
    loop->start();
    // The second poll started at 1000 and would answer at 1100, so at 1050 it is still in flight
    // when the loop is stopped.
    m_clock.advance(1050);
    ASSERT_EQ(m_rows.size(), 1u);
    loop->stop();
    EXPECT_TRUE(m_finished);
    // The reply timer still ticks in this span and calls the stored callback, which must add no
    // row and start no poll.
    m_clock.advance(3000);
    EXPECT_EQ(m_rows.size(), 1u);
    EXPECT_EQ(m_polls, 2);
}

} // namespace
