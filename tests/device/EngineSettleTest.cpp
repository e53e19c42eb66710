// A late reply is never a value: the engine's settle rule on the virtual clock, over a line whose module
// answers more slowly than the allowance.
#include "device/TransactionEngine.h"
#include "tests/support/FakeLine.h"
#include "tests/support/Frames.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using K = Outcome::Kind;

const Frame kReadCh1 = Frame::readHolding(1, 0x0028, 1);
const Frame kReadCh2 = Frame::readHolding(1, 0x0029, 1);
const Frame kReadAddress = Frame::readHolding(1, 0x0001, 1);
const Frame kReadBaud = Frame::readHolding(1, 0x0003, 1);
const Frame kWriteOffset = Frame::writeSingle(1, 0x01F4, 5);

// A module that answers every request with the reply of its table after its own delay.
class SlowModule : public ::testing::Test {
protected:
    SlowModule()
    {
        PortSettings s;
        s.port = QStringLiteral("COM1");
        line.open(s);
        line.responder = [this](const QByteArray& written) -> FakeLine::Script {
            for (const auto& [request, reply] : replies) {
                if (request.bytes() == written)
                    return {{delayMs, reply}};
            }
            return {};
        };
        QObject::connect(&engine, &TransactionEngine::late,
                         [this](const QByteArray& b) { late.push_back(b); });
    }

    void submit(const Frame& frame)
    {
        engine.submit(frame, [this](const TransactionResult& r) { done.push_back({r, clock.now()}); });
    }
    // The time the request went out; -1 when it did not.
    qint64 sentAt(const Frame& frame) const
    {
        for (const FakeLine::Write& w : line.writes()) {
            if (w.bytes == frame.bytes())
                return w.at;
        }
        return -1;
    }

    struct Finished {
        TransactionResult result;
        qint64 at;
    };
    VirtualClock clock;
    FakeLine line{clock};
    TransactionEngine engine{line, clock};
    std::vector<std::pair<Frame, QByteArray>> replies;
    qint64 delayMs = 700;
    std::vector<Finished> done;
    std::vector<QByteArray> late;
};

TEST_F(SlowModule, AllowanceAndSettleTimeByDefaultAndOverridden)
{
    // 9600 8N1: 8 + 7 bytes on the wire (15.7 ms) and 20 ms of frame gap, then the allowance.
    EXPECT_EQ(engine.timeoutFor(kReadCh1), 286ms);
    EXPECT_EQ(engine.settleTime(), 1000ms);
    EngineOptions slow;
    slow.turnaround = 400ms;
    engine.setOptions(slow);
    EXPECT_EQ(engine.timeoutFor(kReadCh1), 436ms);
    EXPECT_EQ(engine.settleTime(), 1600ms) << "never under four allowances";
}

// Every pair of requests whose replies have the same shape: the first one's reply comes after its
// timeout, when the second may already be waiting. The second never takes it for its own.
TEST_F(SlowModule, ALateReplyIsDroppedForEveryPairOfSameShapeRequests)
{
    const struct {
        const char* name;
        Frame first;
        QByteArray firstReply;
        Frame second;
        QByteArray secondReply;
    } pairs[] = {
        {"ch1 then ch2", kReadCh1, framed("01 03 02 00 FD"), kReadCh2, framed("01 03 02 00 F8")},
        {"address then baud", kReadAddress, framed("01 03 02 00 01"), kReadBaud, framed("01 03 02 00 05")},
        {"write then read", kWriteOffset, framed("01 06 01 F4 00 05"), kReadCh1, framed("01 03 02 00 FD")},
    };
    for (const qint64 secondDelay : {qint64(700), qint64(20)}) {
        for (const auto& p : pairs) {
            SCOPED_TRACE(::testing::Message() << p.name << ", second answered after " << secondDelay);
            VirtualClock c;
            FakeLine l{c};
            l.open(PortSettings{});
            TransactionEngine e{l, c};
            std::vector<TransactionResult> results;
            std::vector<QByteArray> dropped;
            QObject::connect(&e, &TransactionEngine::late,
                             [&](const QByteArray& b) { dropped.push_back(b); });
            l.script({{700, p.firstReply}});
            l.script({{secondDelay, p.secondReply}});
            e.submit(p.first, [&](const TransactionResult& r) { results.push_back(r); });
            e.submit(p.second, [&](const TransactionResult& r) { results.push_back(r); });
            c.advance(5000);
            ASSERT_EQ(results.size(), 2u);
            EXPECT_EQ(results[0].outcome.kind, K::NoReply);
            ASSERT_FALSE(dropped.empty());
            EXPECT_EQ(dropped.front(), p.firstReply) << "the late reply is reported whole";
            if (secondDelay == 700) {
                EXPECT_NE(results[1].outcome.kind, K::Ok);
            } else {
                EXPECT_EQ(results[1].outcome.kind, K::Ok);
                EXPECT_EQ(results[1].reply.bytes(), p.secondReply);
            }
            EXPECT_NE(results[1].reply.bytes(), p.firstReply);
        }
    }
}

TEST_F(SlowModule, ARequestQueuedDuringTheQuietTimeIsSentAfterIt)
{
    replies = {{kReadCh1, framed("01 03 02 00 FD")}, {kReadCh2, framed("01 03 02 00 F8")}};
    std::vector<std::chrono::milliseconds> waits;
    QObject::connect(&engine, &TransactionEngine::waitingForLine,
                     [&](std::chrono::milliseconds w) { waits.push_back(w); });
    submit(kReadCh1);
    clock.advance(286);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].result.outcome.kind, K::NoReply);
    submit(kReadCh2);
    EXPECT_TRUE(engine.isHolding());
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0], 714ms) << "quiet for the settle time since the missed request went out";
    // CH1's reply comes at 700 ms: the quiet time starts again from there.
    clock.advance(1699 - 286);
    EXPECT_EQ(sentAt(kReadCh2), -1);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0], framed("01 03 02 00 FD"));
    clock.advance(1);
    EXPECT_EQ(sentAt(kReadCh2), 1700);
    EXPECT_FALSE(engine.isHolding());
}

TEST_F(SlowModule, NoWaitWhereALateReplyCannotBeMistaken)
{
    submit(kReadCh1);
    clock.advance(286);
    ASSERT_EQ(done.size(), 1u);
    const Frame otherStation = Frame::readHolding(2, 0x0028, 1);
    submit(otherStation);
    EXPECT_EQ(sentAt(otherStation), 286) << "its late reply names another station";
    clock.advance(286);
    PortSettings faster;
    faster.baud = 19200;
    line.open(faster);
    submit(kReadCh1);
    EXPECT_EQ(line.writes().back().at, 572) << "at another rate a late reply fails the check";
    // Station 0 takes any station's answer: it waits like the station itself.
    clock.advance(300);
    line.open(PortSettings{});
    const Frame anyStation = Frame::readHolding(0, 0x0001, 1);
    submit(anyStation);
    EXPECT_EQ(sentAt(anyStation), -1);
    EXPECT_TRUE(engine.isHolding());
}

TEST_F(SlowModule, TheLineIsKeptUntilNoReplyIsStillOwed)
{
    bool settled = false;
    engine.whenSettled([&] { settled = true; });
    EXPECT_TRUE(settled) << "nothing missed: nothing to wait for";

    settled = false;
    submit(kReadCh1);
    engine.whenSettled([&] { settled = true; });
    clock.advance(999);
    EXPECT_FALSE(settled);
    clock.advance(1);
    EXPECT_TRUE(settled);
}

TEST_F(SlowModule, BytesAfterAReplyAreReportedLateAndWhole)
{
    delayMs = 20;
    const QByteArray junk = hexBytes("FF 01 03");
    replies = {{kReadCh1, framed("01 03 02 00 FD") + junk}};
    submit(kReadCh1);
    clock.advance(20);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].result.outcome.kind, K::Ok);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0], junk);
}

// A checked frame from the station that no reply of ours has the shape of: the module answered, but
// not this, and it says so instead of "no reply".
TEST_F(SlowModule, AFrameOfAnotherFunctionOrByteCountIsUnexpectedNotSilence)
{
    delayMs = 20;
    const struct {
        const char* name;
        QByteArray reply;
        Outcome::Echo echo;
    } cases[] = {
        {"another function", framed("01 04 02 00 FD"), Outcome::Echo::Function},
        {"byte count against length", framed("01 03 04 00 FD"), Outcome::Echo::Length},
    };
    for (const auto& c : cases) {
        done.clear();
        replies = {{kReadCh1, c.reply}};
        engine.setOptions(EngineOptions{});
        submit(kReadCh1);
        clock.advance(2000);
        ASSERT_EQ(done.size(), 1u) << c.name;
        EXPECT_EQ(done[0].result.outcome.kind, K::EchoMismatch) << c.name;
        EXPECT_EQ(done[0].result.outcome.echo, c.echo) << c.name;
        EXPECT_EQ(done[0].result.reply.bytes(), c.reply) << c.name;
    }
}

} // namespace
