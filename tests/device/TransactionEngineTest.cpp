// The transaction engine on the virtual clock over a scripted line: every time below is virtual.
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
// Seven bytes: station, function, a byte count of 2, the register value 0x00FD and two check
// bytes. Tests that pass this reply over therefore expect 7 skipped bytes.
const QByteArray kCh1Reply = framed("01 03 02 00 FD");
// At 9600 8N1: 8 + 7 bytes on the wire (15.7 ms), 20 ms of frame gap, 250 ms turnaround.
constexpr qint64 kReadCh1TimeoutMs = 286;

// A result together with the virtual time at which its callback ran, so tests can check when a
// request ended as well as how.
struct Finished {
    TransactionResult result;
    qint64 at;
};

// Opens the scripted line at its default rate, which the timeout constant above depends on.
// Scripts are taken in order, one for each write that goes out, and their times count from that
// write.
class Engine : public ::testing::Test {
protected:
    Engine()
    {
        PortSettings s;
        s.port = QStringLiteral("COM1");
        line.open(s);
    }

    // With no retries given, the engine's own options decide. The callback may run inside this
    // call, for instance when the line is closed, so done can grow before it returns.
    void submit(const Frame& frame, std::optional<int> retries = std::nullopt)
    {
        engine.submit(TransactionRequest{frame, retries, std::nullopt}, [this](const TransactionResult& r) {
            done.push_back({r, clock.now()});
        });
    }
    // Checks on the way that the request ended once, so a callback that ran twice fails the test.
    // Call it when a result is due; the reference points into done and does not outlive a later
    // submit that completes.
    const Finished& only()
    {
        EXPECT_EQ(done.size(), 1u);
        return done.back();
    }

    VirtualClock clock;
    FakeLine line{clock};
    TransactionEngine engine{line, clock};
    std::vector<Finished> done;
};

TEST_F(Engine, TimeoutFollowsTheRateUnlessFixed)
{
    // The parts add up to about 285.6 ms and are rounded up. The slow rate below shows the
    // rounding better: 404.2 ms becomes 405, where rounding to the nearest would give 404.
    EXPECT_EQ(engine.timeoutFor(kReadCh1), std::chrono::milliseconds(kReadCh1TimeoutMs));
    PortSettings slow;
    slow.baud = 1200;
    line.open(slow);
    // 66.7 + 58.3 ms of wire time, 3.5 characters (29.2 ms) above the 20 ms floor, then the turnaround.
    EXPECT_EQ(engine.timeoutFor(kReadCh1), 405ms);
    EngineOptions fixed;
    fixed.timeout = 500ms;
    engine.setOptions(fixed);
    EXPECT_EQ(engine.timeoutFor(kReadCh1), 500ms);
}

TEST_F(Engine, ReplyInPiecesCompletesWhenItsLastByteArrives)
{
    // Pieces of 1, 3 and 3 bytes. At 16 ms four of the seven are in, enough to know the length but
    // not to finish the frame.
    line.script({{9, kCh1Reply.left(1)}, {11, kCh1Reply.mid(1, 3)}, {17, kCh1Reply.mid(4)}});
    submit(kReadCh1);
    clock.advance(16);
    EXPECT_TRUE(done.empty()) << "a reply is not complete before its last byte";
    clock.advance(1);
    const Finished& f = only();
    EXPECT_EQ(f.at, 17);
    EXPECT_EQ(f.result.outcome.kind, K::Ok);
    EXPECT_EQ(f.result.reply.registers(), QVector<quint16>{0x00FD});
    EXPECT_EQ(f.result.outcome.roundTrip, 17ms);
    EXPECT_EQ(f.result.outcome.attempts, 1);
    EXPECT_EQ(f.result.outcome.skippedBytes, 0);
}

TEST_F(Engine, NoiseBeforeTheReplyIsSkippedAndCounted)
{
    QByteArray skipped;
    QObject::connect(&engine, &TransactionEngine::skipped, [&](const QByteArray& b) { skipped += b; });
    // "01 03 FF" looks like the start of a long read reply that never completes.
    line.script({{5, hexBytes("00 FF 01 03 FF")}, {12, kCh1Reply}});
    submit(kReadCh1);
    clock.advance(12);
    const Finished& f = only();
    EXPECT_EQ(f.at, 12);
    EXPECT_EQ(f.result.outcome.kind, K::Ok);
    EXPECT_EQ(f.result.outcome.skippedBytes, 5);
    EXPECT_EQ(skipped, hexBytes("00 FF 01 03 FF"));
}

TEST_F(Engine, NoiseLikeTheStartOfALongFrameDoesNotHoldTheReplyBack)
{
    // "01 03 10" announces a 21-byte frame; the real reply follows it byte by byte and is shorter.
    const QByteArray bytes = hexBytes("01 03 10") + kCh1Reply;
    // One byte each millisecond from 10 ms on: three of noise and seven of reply, so the last
    // comes at 19 ms. The first advance stops at 18, one byte short. An engine that trusted the
    // announced length would still be waiting for 21 bytes.
    FakeLine::Script pieces;
    for (int i = 0; i < bytes.size(); ++i)
        pieces.push_back({10 + i, bytes.mid(i, 1)});
    line.script(pieces);
    submit(kReadCh1);
    clock.advance(10 + bytes.size() - 2);
    EXPECT_TRUE(done.empty());
    clock.advance(1);
    EXPECT_EQ(only().at, 10 + bytes.size() - 1);
    EXPECT_EQ(only().result.outcome.kind, K::Ok);
    EXPECT_EQ(only().result.outcome.skippedBytes, 3);
}

TEST_F(Engine, ReplyFoundAfterAFloodOfNoise)
{
    // The noise is computed, so each run sees the same bytes. The factor 37 is odd, so the
    // sequence passes through all 256 byte values before it repeats and offers many false frame
    // starts.
    QByteArray noise;
    for (int i = 0; i < 4000; ++i)
        noise.append(char((i * 37 + 11) & 0xFF));
    FakeLine::Script pieces;
    // Four pieces of 16 bytes arrive each millisecond, the last at 63 ms. The flood and the reply
    // at 100 ms thus both fit within the first attempt's timeout.
    for (int i = 0; i < noise.size(); i += 16)
        pieces.push_back({1 + i / 64, noise.mid(i, 16)});
    pieces.push_back({100, kCh1Reply});
    line.script(pieces);
    submit(kReadCh1);
    clock.advance(100);
    EXPECT_EQ(only().result.outcome.kind, K::Ok);
    EXPECT_EQ(only().result.outcome.skippedBytes, noise.size());
}

TEST_F(Engine, ExceptionFrameCompletesAtFiveBytes)
{
    // Function 0x83 is the requested 0x03 with its high bit set, which marks an exception. Such a
    // frame has a fixed length, three bytes and the check, so it must not be measured as a read
    // reply.
    line.script({{8, framed("01 83 02")}});
    submit(kReadCh1);
    clock.advance(8);
    const Finished& f = only();
    EXPECT_EQ(f.result.outcome.kind, K::Exception);
    EXPECT_EQ(f.result.outcome.exceptionCode, 0x02);
    EXPECT_EQ(f.at, 8);
}

TEST_F(Engine, SilenceIsNoReplyExactlyAtTheTimeout)
{
    submit(kReadCh1);
    // The two steps pin the limit from both sides: at 285 ms the request is still open, at 286 it
    // has ended.
    clock.advance(kReadCh1TimeoutMs - 1);
    EXPECT_TRUE(done.empty());
    clock.advance(1);
    EXPECT_EQ(only().result.outcome.kind, K::NoReply);
    EXPECT_EQ(only().at, kReadCh1TimeoutMs);
}

TEST_F(Engine, RetryAfterTimeoutSendsAgain)
{
    line.script({});                // the first send goes unanswered
    line.script({{10, kCh1Reply}}); // the second is answered
    submit(kReadCh1, 1);
    clock.advance(kReadCh1TimeoutMs + 10);
    ASSERT_EQ(line.writes().size(), 2u);
    // A retry goes out at the very moment of the timeout. It does not wait for the line to settle,
    // as a new request after a timeout does.
    EXPECT_EQ(line.writes()[1].at, kReadCh1TimeoutMs);
    EXPECT_EQ(only().result.outcome.kind, K::Ok);
    EXPECT_EQ(only().result.outcome.attempts, 2);
    // Counted from the second send; from the submit it would be 296 ms.
    EXPECT_EQ(only().result.outcome.roundTrip, 10ms);
}

TEST_F(Engine, RetriesRunOutWithTheLastFailure)
{
    QByteArray spoiled = kCh1Reply;
    // Changes the high byte of the register value but leaves the check bytes, so the frame has the
    // right shape and fails its check.
    spoiled[3] = char(0x01);
    line.script({{10, spoiled}});
    line.script({{10, spoiled}});
    submit(kReadCh1, 1);
    clock.advance(3 * kReadCh1TimeoutMs);
    EXPECT_EQ(line.writes().size(), 2u);
    EXPECT_EQ(only().result.outcome.kind, K::CheckFailed);
    // A spoiled reply does not end its attempt, since a good one may still follow. Both attempts
    // run their full time, 286 + 286 = 572 ms, though the bad bytes were in after 10.
    EXPECT_EQ(only().at, 2 * kReadCh1TimeoutMs);
}

// One row of the table: a reply whose check is good but which differs from the request in the part
// that echo names. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct MismatchCase {
    const char* name;
    Frame request;
    QByteArray reply;
    E echo;
};

// GoogleTest finds this function by the argument's type and uses it in failure messages; without
// it the row would be printed as raw bytes.
void PrintTo(const MismatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class EngineMismatch : public Engine, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(EngineMismatch, ValidFrameThatAnswersSomethingElse)
{
    const MismatchCase& c = GetParam();
    line.script({{10, c.reply}});
    submit(c.request);
    clock.advance(10);
    EXPECT_TRUE(done.empty()) << "a frame that does not answer the request does not end it";
    // The request ends only at its timeout, and then reports the mismatch instead of plain
    // silence. The frame passed over is kept as the reply for the caller to look at, and its bytes
    // still count as skipped.
    clock.advance(engine.timeoutFor(c.request).count());
    const Finished& f = only();
    EXPECT_EQ(f.result.outcome.kind, K::EchoMismatch);
    EXPECT_EQ(f.result.outcome.echo, c.echo);
    EXPECT_EQ(f.result.reply.bytes(), c.reply);
    EXPECT_EQ(f.result.outcome.skippedBytes, c.reply.size());
}

// In the third row 0x86 is the exception form of function 0x06, so it cannot refuse a read. The
// reply to a multiple write carries address and count but no values, so there only those two can
// be compared.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineMismatch,
    ::testing::Values(MismatchCase{"WrongStation", kReadCh1, framed("02 03 02 00 FD"), E::Station},
                      MismatchCase{"WrongFunction", kReadCh1, framed("01 06 00 28 00 FD"), E::Function},
                      MismatchCase{"ExceptionOfAnotherFunction", kReadCh1, framed("01 86 02"), E::Function},
                      MismatchCase{"WrongCount", kReadCh1, framed("01 03 04 00 FD 00 F6"), E::Count},
                      MismatchCase{"WriteEchoOtherAddress", Frame::writeSingle(1, 0x01F4, 5),
                                   framed("01 06 01 F5 00 05"), E::Address},
                      MismatchCase{"WriteEchoOtherValue", Frame::writeSingle(1, 0x01F4, 5),
                                   framed("01 06 01 F4 00 06"), E::Value},
                      MismatchCase{"MultipleEchoOtherCount", Frame::writeMultiple(1, 0x01F4, {1, 2}),
                                   framed("01 10 01 F4 00 01"), E::Count}),
    [](const auto& info) { return std::string(info.param.name); });

// A read answered with fewer registers than it asked for: passed over by default, taken at once where
// the option says the count is a limit (the window's rule).
TEST_F(Engine, FewerRegistersAnswerOnlyUnderTheAtMostOption)
{
    const Frame readBoth = Frame::readHolding(1, 0x0028, 2);
    for (const RegisterCount count : {RegisterCount::Exact, RegisterCount::AtMost}) {
        EngineOptions options;
        options.registerCount = count;
        engine.setOptions(options);
        // Each round needs an empty list, because only() expects a single result.
        done.clear();
        clock.advance(2000); // past any settle time the previous round left
        line.script({{10, kCh1Reply}});
        // The line has been quiet long enough for the request to go out inside submit, so this is
        // also the time of the send.
        const qint64 sentAt = clock.now();
        submit(readBoth);
        // A full timeout serves both rounds: the exact count fails at its end, while the limit has
        // already succeeded after 10 ms.
        clock.advance(engine.timeoutFor(readBoth).count());
        const Finished& f = only();
        if (count == RegisterCount::AtMost) {
            EXPECT_EQ(f.result.outcome.kind, K::Ok);
            EXPECT_EQ(f.at - sentAt, 10) << "a reply is complete when its last byte is in";
            EXPECT_EQ(f.result.reply.registers(), QVector<quint16>{0x00FD});
        } else {
            EXPECT_EQ(f.result.outcome.kind, K::EchoMismatch);
            EXPECT_EQ(f.result.outcome.echo, E::Count);
        }
    }
}

TEST_F(Engine, WrongStationThenTheRightOneWins)
{
    // The first frame is whole and its check is good, yet it comes from station 2. The engine
    // passes over its 7 bytes and keeps listening within the same attempt.
    line.script({{10, framed("02 03 02 00 11")}, {20, kCh1Reply}});
    submit(kReadCh1);
    clock.advance(20);
    EXPECT_EQ(only().result.outcome.kind, K::Ok);
    EXPECT_EQ(only().result.reply.registers(), QVector<quint16>{0x00FD});
    EXPECT_EQ(only().result.outcome.skippedBytes, 7);
}

TEST_F(Engine, StationZeroTakesTheModulesAnswer)
{
    line.script({{10, framed("07 03 02 5A 3C")}});
    // A read sent to station 0 accepts a reply from whichever station answers, here 7. The station
    // is not compared in this case, while a write to station 0 expects no answer by default.
    submit(Frame::readHolding(0, 0x0021, 1));
    clock.advance(10);
    EXPECT_EQ(only().result.outcome.kind, K::Ok);
}

TEST_F(Engine, LateReplyOfAnEarlierRequestIsNotTakenForTheCurrentOne)
{
    // The first request times out; the second waits for the line to settle, and still the first one's
    // answer turns up after it was sent (a module slower than the settle time), just before the second
    // one's own answer. Function and count tell them apart.
    line.script({});
    // Times count from the second send at 1000 ms, so the late answer comes at 1004 and the right
    // one at 1015. The late one holds one register where two were asked for, and is skipped.
    line.script({{4, kCh1Reply}, {15, framed("01 03 04 01 00 01 01")}});
    submit(kReadCh1);
    submit(Frame::readHolding(1, 0x0028, 2));
    clock.advance(1000 + 4);
    ASSERT_EQ(done.size(), 1u);
    ASSERT_EQ(line.writes().size(), 2u);
    // The settle time of 1000 ms runs from the last activity on the line. Nothing was received, so
    // that is the first send at 0, not the timeout at 286.
    EXPECT_EQ(line.writes()[1].at, 1000);
    clock.advance(11);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1].result.outcome.kind, K::Ok);
    EXPECT_EQ(done[1].result.reply.registers(), (QVector<quint16>{0x0100, 0x0101}));
    EXPECT_EQ(done[1].result.outcome.skippedBytes, 7);
}

TEST_F(Engine, StaleInputIsReportedLateAndDroppedBeforeTheNextSend)
{
    // Replies to an earlier request: one arrives while the line is idle, one is still waiting in the
    // line, unannounced, when the next request goes out. Both have its shape; neither may answer it.
    std::vector<QByteArray> late;
    QObject::connect(&engine, &TransactionEngine::late, [&](const QByteArray& b) { late.push_back(b); });
    submit(kReadCh1);
    clock.advance(kReadCh1TimeoutMs);
    ASSERT_EQ(done.size(), 1u);
    line.deliverAt(clock.now() + 5, framed("01 03 02 00 AA"));
    clock.advance(10);
    // No signal announces these bytes, so the engine can find them only when it empties the line
    // just before sending. Had it sent first, they would have passed for the answer.
    line.preload(framed("01 03 02 00 BB"));
    line.script({{20, framed("01 03 02 00 CC")}});
    submit(kReadCh1);
    // Sent once the line has been quiet for the settle time since the late reply.
    const qint64 sendAt = kReadCh1TimeoutMs + 5 + 1000;
    // The clock stands at 296 here and the send is due at 286 + 5 + 1000 = 1291; the step ends at
    // 1311, when the reply arrives.
    clock.advance(sendAt + 20 - clock.now());
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(line.writes()[1].at, sendAt);
    EXPECT_EQ(done[1].result.reply.registers(), QVector<quint16>{0x00CC});
    // Bytes dropped before the send belong to no request: they are reported as late, in order of
    // arrival, and not counted as skipped.
    EXPECT_EQ(done[1].result.outcome.skippedBytes, 0);
    EXPECT_EQ(late, (std::vector<QByteArray>{framed("01 03 02 00 AA"), framed("01 03 02 00 BB")}));
}

TEST_F(Engine, OneRequestInFlightTheNextAfterItsEnd)
{
    line.script({{12, kCh1Reply}});
    line.script({{9, framed("01 06 01 F4 00 05")}});
    submit(kReadCh1);
    submit(Frame::writeSingle(1, 0x01F4, 5));
    // Counts the requests that wait, without the one in flight.
    EXPECT_EQ(engine.queued(), 1);
    clock.advance(11);
    EXPECT_EQ(line.writes().size(), 1u);
    clock.advance(10);
    ASSERT_EQ(line.writes().size(), 2u);
    // After a proper answer the next request goes out at once, at 12 ms; the settle time applies
    // only after a request left unanswered or after stray input. Its reply then comes at 12 + 9 =
    // 21.
    EXPECT_EQ(line.writes()[1].at, 12);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1].at, 21);
    EXPECT_EQ(done[1].result.outcome.kind, K::Ok);
    // The line is emptied once before each send, even when nothing is waiting in it.
    EXPECT_EQ(line.discards(), 2);
}

TEST_F(Engine, PortLostEndsTheRequestAndThoseQueued)
{
    // The loss comes well before the timeout at 286, so it alone ends both requests. The second
    // was never sent, but its callback must still run or its caller would wait for ever.
    line.loseAt(30);
    submit(kReadCh1);
    submit(kReadCh1);
    clock.advance(30);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].result.outcome.kind, K::PortLost);
    EXPECT_EQ(done[0].at, 30);
    EXPECT_EQ(done[1].result.outcome.kind, K::PortLost);
}

TEST_F(Engine, PortLostWhileDroppingStaleInputEndsTheRequestUnsent)
{
    line.loseOnDiscard();
    submit(kReadCh1);
    // The clock has not moved: the line is lost inside the discard that submit itself runs, so the
    // result is there when submit returns. The engine has to look again after discarding, before
    // it writes.
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].result.outcome.kind, K::PortLost);
    EXPECT_TRUE(line.writes().empty()) << "a request that ended with its line was still sent";
}

TEST_F(Engine, WriteFailureIsReportedAndTheQueueGoesOn)
{
    line.failWrites(K::WriteFailed, 1);
    // Meant for the second request: the failed write does not use up a script. Nothing went out on
    // the wire, so the second is sent at once and answered at 10 ms.
    line.script({{10, kCh1Reply}});
    submit(kReadCh1);
    submit(kReadCh1);
    clock.advance(10);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].result.outcome.kind, K::WriteFailed);
    EXPECT_EQ(done[1].result.outcome.kind, K::Ok);
}

TEST_F(Engine, BroadcastWriteCompletesOnceSent)
{
    submit(Frame::writeSingle(0, 0x01F4, 5));
    // No station answers a broadcast, so the request is complete as soon as it is written, at time
    // 0 and within submit.
    EXPECT_EQ(only().result.outcome.kind, K::Ok);
    EXPECT_EQ(only().at, 0);
    EngineOptions answered;
    answered.broadcastAtStationZero = false;
    engine.setOptions(answered);
    submit(Frame::writeSingle(0, 0x01F4, 5));
    EXPECT_EQ(done.size(), 1u) << "station 0 waits for an answer when it is not a broadcast";
}

TEST_F(Engine, ClosedLineAndCancel)
{
    submit(kReadCh1);
    submit(kReadCh1);
    engine.cancelAll();
    // Both the request in flight and the queued one get their callback during cancelAll, without
    // the clock moving.
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].result.outcome.kind, K::Cancelled);
    EXPECT_EQ(done[1].result.outcome.kind, K::Cancelled);
    EXPECT_FALSE(engine.isBusy());
    line.close();
    submit(kReadCh1);
    EXPECT_EQ(done.back().result.outcome.kind, K::NotOpen);
    // Runs past the moment when the first request would have timed out. The three results are the
    // two cancelled and the one refused on the closed line; a timer left running would show as a
    // fourth.
    clock.advance(kReadCh1TimeoutMs);
    EXPECT_EQ(done.size(), 3u) << "a cancelled request's timer is stopped";
}

} // namespace
