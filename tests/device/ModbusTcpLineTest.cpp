// The transaction engine over a Modbus TCP line whose socket is a scripted line on the virtual clock:
// what goes out under which transaction id, which replies answer, and what is dropped and why.
#include "device/ModbusTcpLine.h"
#include "device/MbapCodec.h"
#include "device/TransactionEngine.h"
#include "tests/support/FakeLine.h"
#include "tests/support/Frames.h"
#include "tests/support/VirtualClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using K = Outcome::Kind;
using G = Outcome::Gateway;

const Frame kReadCh1 = Frame::readHolding(1, 0x0028, 1);
// No serial side known: the 20 ms frame gap floor and the 250 ms turnaround.
constexpr qint64 kTimeoutMs = 270;

// The gateway's ADU for a reply PDU under a transaction id, unit 1.
QByteArray adu(quint16 transaction, const char* pdu, quint8 unit = 1)
{
    const QByteArray p = hexBytes(pdu);
    // The length covers the unit id as well as the PDU, so "03 02 00 FD" gives 1 + 4 = 5.
    return Mbap::encode({transaction, 0, quint16(1 + p.size()), unit}, p);
}

// Stacks the engine on the Modbus TCP line and that on a scripted socket, all on one virtual
// clock. A new line is built for each test, so its first request has transaction id 1 and the next
// one 2; the scripted replies rely on that numbering.
class GatewayLine : public ::testing::Test {
protected:
    GatewayLine()
    {
        PortSettings s;
        s.port = QStringLiteral("tcp://127.0.0.1:1502");
        // Without a baud rate no time on the wire is counted, which leaves the timeout at 20 + 250
        // = 270 ms.
        s.baud = 0;
        socket.open(s);
    }

    // Runs a request to its end, one millisecond past the timeout, so the clock stands 271 ms
    // further on afterwards even if the reply came early. The callback writes to a local variable,
    // so the request has to finish before this returns.
    TransactionResult runOne(const Frame& frame)
    {
        std::optional<TransactionResult> result;
        engine.submit(frame, [&](const TransactionResult& r) { result = r; });
        clock.advance(kTimeoutMs + 1);
        EXPECT_TRUE(result) << "the request must end within its timeout";
        return result.value_or(TransactionResult{});
    }

    // The order matters: each of the later members holds on to one declared before it, and
    // destruction runs in reverse.
    VirtualClock clock;
    FakeLine socket{clock};
    ModbusTcpLine line{socket};
    TransactionEngine engine{line, clock};
};

TEST_F(GatewayLine, EachRequestGoesOutUnderANewTransactionIdWithTheStationAsUnit)
{
    socket.script({{3, adu(1, "03 02 00 FD")}});
    // The reply must carry unit 5, the station of the second request, or it would count as another
    // station's answer.
    socket.script({{3, adu(2, "06 00 28 00 07", 5)}});
    EXPECT_EQ(runOne(kReadCh1).outcome.kind, K::Ok);
    EXPECT_EQ(runOne(Frame::writeSingle(5, 0x0028, 7)).outcome.kind, K::Ok);
    ASSERT_EQ(socket.writes().size(), 2u);
    EXPECT_EQ(socket.writes()[0].bytes, hexBytes("00 01 00 00 00 06 01 03 00 28 00 01"));
    EXPECT_EQ(socket.writes()[1].bytes, hexBytes("00 02 00 00 00 06 05 06 00 28 00 07"));
}

TEST_F(GatewayLine, ReplyIsHandedOnAsAnRtuFrame)
{
    socket.script({{4, adu(1, "03 02 00 FD")}});
    // A spy records from its construction on, so it has to exist before the request is sent.
    QSignalSpy received(&engine, &TransactionEngine::received);
    const TransactionResult r = runOne(kReadCh1);
    EXPECT_EQ(r.outcome.kind, K::Ok);
    EXPECT_EQ(r.reply.registers(), QVector<quint16>{0x00FD});
    EXPECT_EQ(r.outcome.roundTrip, 4ms);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toByteArray(), framed("01 03 02 00 FD"));
}

TEST_F(GatewayLine, TimeoutAllowsTheLinesTransitOnTopOfTheTurnaround)
{
    // runOne() advances by this same figure, so a change in the allowance shows up here first.
    EXPECT_EQ(engine.timeoutFor(kReadCh1), std::chrono::milliseconds(kTimeoutMs));
}

TEST_F(GatewayLine, LateReplyUnderAnOldIdNeverAnswersTheNextRequest)
{
    // Nothing is scripted, so this request times out and its id 1 becomes the old one. The next
    // request is the same read, yet it ends within its own 270 ms: the ids tell the replies apart,
    // so no settle time has to pass first.
    EXPECT_EQ(runOne(kReadCh1).outcome.kind, K::NoReply);
    // The first request's reply comes during the second, carrying another value; then the right one.
    socket.script({{2, adu(1, "03 02 11 11")}, {6, adu(2, "03 02 00 FD")}});
    QSignalSpy dropped(&line, &ModbusTcpLine::dropped);
    const TransactionResult r = runOne(kReadCh1);
    EXPECT_EQ(r.outcome.kind, K::Ok);
    EXPECT_EQ(r.reply.registers(), QVector<quint16>{0x00FD});
    ASSERT_EQ(dropped.size(), 1);
    // The signal carries the reason first and then the whole ADU as it came, header included.
    EXPECT_EQ(dropped.at(0).at(0).value<G>(), G::OtherTransaction);
    EXPECT_EQ(dropped.at(0).at(1).toByteArray(), adu(1, "03 02 11 11"));
}

TEST_F(GatewayLine, OnlyALateReplyIsNamedAsSuch)
{
    EXPECT_EQ(runOne(kReadCh1).outcome.kind, K::NoReply);
    socket.script({{2, adu(1, "03 02 11 11")}});
    const TransactionResult r = runOne(kReadCh1);
    // A reply was dropped while the request waited, so the timeout names that reason instead of
    // NoReply, and the dropped value does not reach the result.
    EXPECT_EQ(r.outcome.kind, K::GatewayFrame);
    EXPECT_EQ(r.outcome.gateway, G::OtherTransaction);
    EXPECT_TRUE(r.reply.isEmpty());
    EXPECT_EQ(describe(r.outcome),
              QStringLiteral("gateway reply dropped (another transaction id, a late reply)"));
}

struct MalformedCase {
    const char* name;
    const char* bytes; // what the gateway sends for request 1
    G why;
    bool saidAtOnce; // dropped() as it comes, rather than found at the timeout
};

// The fixture is already a Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class GatewayMalformed : public GatewayLine, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(GatewayMalformed, IsDroppedAndNamedNeverTakenForAValue)
{
    const MalformedCase& c = GetParam();
    socket.script({{3, hexBytes(c.bytes)}});
    QSignalSpy dropped(&line, &ModbusTcpLine::dropped);
    const TransactionResult r = runOne(kReadCh1);
    EXPECT_EQ(r.outcome.kind, K::GatewayFrame);
    EXPECT_EQ(r.outcome.gateway, c.why);
    EXPECT_TRUE(r.reply.isEmpty());
    // Input that still looks unfinished is not signalled as dropped; its reason appears in the
    // outcome at the timeout.
    EXPECT_EQ(dropped.size(), c.saidAtOnce ? 1 : 0);
}

// LengthBeyondWhatCame announces 9 bytes after the length field but 5 come, so the line waits for
// the other four until the timeout. LengthShortOfItsByteCount is complete by its header, 4 bytes,
// but its byte count promises two data bytes where one fits, so it is refused at once.
INSTANTIATE_TEST_SUITE_P(
    Headers, GatewayMalformed,
    ::testing::Values(
        MalformedCase{"WrongProtocol", "00 01 00 01 00 05 01 03 02 00 FD", G::WrongProtocol, true},
        MalformedCase{"LengthZero", "00 01 00 00 00 00 01 03 02 00 FD", G::LengthZero, true},
        MalformedCase{"LengthBeyondLargestFrame", "00 01 00 00 01 00 01 03 02 00 FD", G::LengthBeyondFrame,
                      true},
        MalformedCase{"LengthBeyondWhatCame", "00 01 00 00 00 09 01 03 02 00 FD", G::LengthBeyondFrame,
                      false},
        MalformedCase{"LengthShortOfItsByteCount", "00 01 00 00 00 04 01 03 02 00", G::LengthMismatch, true},
        MalformedCase{"HeaderCutShort", "00 01 00", G::Incomplete, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GatewayLine, ReplyDrippedByteByByteCompletesWithItsLastByte)
{
    const QByteArray reply = adu(1, "03 02 00 FD");
    FakeLine::Script drip;
    for (int i = 0; i < reply.size(); ++i)
        drip.push_back({2 + i, reply.mid(i, 1)});
    socket.script(drip);
    std::optional<TransactionResult> result;
    engine.submit(kReadCh1, [&](const TransactionResult& r) { result = r; });
    // The reply has 11 bytes, arriving one per millisecond from 2 to 12. This stops at 11 ms, one
    // byte short.
    clock.advance(2 + reply.size() - 2);
    EXPECT_FALSE(result) << "not complete before its last byte";
    clock.advance(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome.kind, K::Ok);
    EXPECT_EQ(result->reply.registers(), QVector<quint16>{0x00FD});
}

TEST_F(GatewayLine, TwoRepliesInOneSegmentAnswerInTurn)
{
    // A gateway that held the first reply back sends both at once: the late one is passed over.
    EXPECT_EQ(runOne(kReadCh1).outcome.kind, K::NoReply);
    // Both ADUs arrive as one piece of 22 bytes, so after dropping the first 11 the line must go
    // on reading what is left in its buffer.
    socket.script({{5, adu(1, "03 02 11 11") + adu(2, "03 02 00 FD")}});
    const TransactionResult r = runOne(kReadCh1);
    EXPECT_EQ(r.outcome.kind, K::Ok);
    EXPECT_EQ(r.reply.registers(), QVector<quint16>{0x00FD});
}

TEST_F(GatewayLine, GatewayThatClosesMidReplyIsSaidAsSuch)
{
    // Eight bytes are the full header and the function code, so the ADU is still three bytes short
    // when the connection goes at 10 ms. The request ends at that moment and does not run on to
    // its timeout.
    socket.script({{3, adu(1, "03 02 00 FD").left(8)}});
    socket.loseAt(10);
    std::optional<TransactionResult> result;
    engine.submit(kReadCh1, [&](const TransactionResult& r) { result = r; });
    clock.advance(10);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome.kind, K::GatewayClosed);
    EXPECT_EQ(describe(result->outcome), QStringLiteral("gateway closed the connection"));
    EXPECT_EQ(runOne(kReadCh1).outcome.kind, K::GatewayClosed) << "writes after the close say so too";
}

TEST_F(GatewayLine, GatewayExceptionsAreSaidInWords)
{
    // 83 is function 03 with the exception bit set. Such a frame is a valid answer to its request,
    // so the kind is Exception and not GatewayFrame, even though the code speaks of the gateway.
    socket.script({{3, adu(1, "83 0A")}});
    socket.script({{3, adu(2, "83 0B")}});
    const TransactionResult path = runOne(kReadCh1);
    EXPECT_EQ(path.outcome.kind, K::Exception);
    EXPECT_EQ(describe(path.outcome), QStringLiteral("exception 0A (gateway path unavailable)"));
    const TransactionResult target = runOne(kReadCh1);
    EXPECT_EQ(describe(target.outcome),
              QStringLiteral("exception 0B (gateway target device failed to respond)"));
}

TEST_F(GatewayLine, ReplyFromAnotherUnitIsTheEnginesMismatch)
{
    // The transaction id matches, so the line passes the reply on with unit 2 as its station; it
    // is the engine that compares this with the station asked for.
    socket.script({{3, adu(1, "03 02 00 FD", 2)}});
    const TransactionResult r = runOne(kReadCh1);
    EXPECT_EQ(r.outcome.kind, K::EchoMismatch);
    EXPECT_EQ(r.outcome.echo, Outcome::Echo::Station);
}

} // namespace
