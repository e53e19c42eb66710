// The engine over a line that delimits frames itself (the window's port object): the frame handed over
// is the reply and ends the request at once, a frame still coming in stretches the timeout, and a
// replaced request leaves its reply to the front that replaced it.
#include "device/TransactionEngine.h"
#include "tests/support/FakeLine.h"
#include "tests/support/Frames.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using K = Outcome::Kind;
using E = Outcome::Echo;

const Frame kReadCh1 = Frame::readHolding(1, 0x0028, 1);
const Frame kReadBoth = Frame::readHolding(1, 0x0028, 2);
const QByteArray kCh1Reply = framed("01 03 02 00 FD");

// Each scripted piece is one frame the line has delimited.
class WholeFrameLine : public FakeLine {
public:
    using FakeLine::FakeLine;
    bool deliversWholeFrames() const override { return true; }
    std::optional<std::chrono::milliseconds> stillReceiving() const override { return receiving; }

    std::optional<std::chrono::milliseconds> receiving;
};

struct Finished {
    TransactionResult result;
    qint64 at;
};

class WholeFrames : public ::testing::Test {
protected:
    WholeFrames()
    {
        PortSettings s;
        s.port = QStringLiteral("COM1");
        line.open(s);
        EngineOptions o;
        o.registerCount = RegisterCount::AtMost;
        engine.setOptions(o);
    }

    void submit(const Frame& frame, std::optional<std::chrono::milliseconds> timeout = std::nullopt)
    {
        engine.submit(TransactionRequest{frame, 0, timeout}, [this](const TransactionResult& r) {
            done.push_back({r, clock.now()});
        });
    }

    VirtualClock clock;
    WholeFrameLine line{clock};
    TransactionEngine engine{line, clock};
    std::vector<Finished> done;
};

TEST_F(WholeFrames, TheFrameHandedOverEndsTheRequestAtOnceAndOwesNothing)
{
    QByteArray garbled = kCh1Reply;
    garbled[3] = char(0x01);
    const struct {
        const char* name;
        Frame request;
        QByteArray frame;
        K kind;
        E echo;
    } cases[] = {
        {"answered", kReadCh1, kCh1Reply, K::Ok, E::None},
        {"fewer registers, as far as it goes", kReadBoth, kCh1Reply, K::Ok, E::None},
        {"exception", kReadCh1, framed("01 83 02"), K::Exception, E::None},
        {"garbled", kReadCh1, garbled, K::CheckFailed, E::None},
        {"two frames joined", kReadCh1, kCh1Reply + kCh1Reply, K::CheckFailed, E::None},
        {"other station", kReadCh1, framed("07 03 02 00 FD"), K::EchoMismatch, E::Station},
        {"write echo differs", Frame::writeSingle(1, 0x01F4, 5), framed("01 06 01 F4 00 06"), K::EchoMismatch,
         E::Value},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        done.clear();
        clock.advance(2000);
        line.script({{10, c.frame}});
        const qint64 sentAt = clock.now();
        submit(c.request);
        clock.advance(10);
        ASSERT_EQ(done.size(), 1u) << "judged when it came, not at the timeout";
        EXPECT_EQ(done[0].result.outcome.kind, c.kind);
        EXPECT_EQ(done[0].result.outcome.echo, c.echo);
        EXPECT_EQ(done[0].result.reply.bytes(), c.frame);
        // The module answered: its reply is not still on its way, and the next request need not wait.
        EXPECT_EQ(engine.waitBeforeSending(c.request), 0ms);
        submit(c.request);
        ASSERT_FALSE(line.writes().empty());
        EXPECT_EQ(line.writes().back().at, sentAt + 10);
        clock.advance(engine.timeoutFor(c.request).count());
    }
}

TEST_F(WholeFrames, AFrameStillComingInStretchesTheTimeoutABoundedNumberOfTimes)
{
    submit(kReadCh1, 300ms);
    line.receiving = 50ms;
    clock.advance(300 + 100);
    EXPECT_TRUE(done.empty()) << "stretched while the frame comes in";
    line.receiving.reset();
    clock.advance(50);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].result.outcome.kind, K::NoReply);
    EXPECT_EQ(done[0].at, 450);

    done.clear();
    clock.advance(2000); // past the settle time of that miss
    const qint64 sentAt = clock.now();
    line.receiving = 50ms;
    submit(kReadCh1, 300ms);
    clock.advance(2000);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].at - sentAt, 300 + 10 * 50) << "a line that never hands the frame over";
}

// The window's rule: a request pressed while another waits replaces it and goes at once; the front
// takes the next frame as the replaced request's, and says when that reply is no longer expected.
TEST_F(WholeFrames, AReplacedRequestHoldsNothingUntilTheFrontNotesItsMiss)
{
    submit(kReadCh1, 300ms);
    clock.advance(100);
    engine.replace();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].result.outcome.kind, K::Replaced);
    EXPECT_EQ(engine.waitBeforeSending(kReadCh1), 0ms);
    const Frame ch2 = Frame::readHolding(1, 0x0029, 1);
    line.script({{20, framed("01 03 02 00 F8")}});
    submit(ch2, 300ms);
    ASSERT_EQ(line.writes().size(), 2u);
    EXPECT_EQ(line.writes()[1].at, 100) << "sent at once";
    clock.advance(20);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1].result.outcome.kind, K::Ok);

    engine.noteMiss(kReadCh1, 0);
    EXPECT_EQ(engine.waitBeforeSending(kReadCh1), engine.settleTime() - 120ms);
    EXPECT_EQ(engine.waitBeforeSending(Frame::readHolding(2, 0x0028, 1)), 0ms) << "another station";
    submit(kReadCh1, 300ms);
    EXPECT_TRUE(engine.isHolding());
    clock.advance(engine.settleTime().count());
    EXPECT_EQ(line.writes().back().at, engine.settleTime().count());
}

} // namespace
