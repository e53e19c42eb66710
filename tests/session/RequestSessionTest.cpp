/*
 * Runs a RequestSession on a real cComm over a faked serial library and checks what it reports for
 * the ways a request can end. A request goes out through session.send, the answer is scheduled as
 * bytes on the fake port, and advancing the virtual clock lets the 50 ms poll take them and
 * announce them after more than 100 ms of silence. The session then judges them against the
 * waiting request and emits outcome, and decoded for a read whose reply fits; the fixture records
 * both. Times in the tests follow from that chain, the reply window and the quiet time after a
 * miss.
 */
#include "session/RequestSession.h"
#include "base/Timer.h"
#include "protocol/FrameCodec.h"
#include "protocol/ReplyDecoder.h"
#include "serial/cComm.h"
#include "tests/support/FakeSio.h"
#include "tests/support/Frames.h"
#include "tests/support/VirtualClock.h"

#include <QMetaType>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Kind = Outcome::Kind;

// The port object open at 9600 on COM1 with a session on it; every outcome and decode recorded.
class RequestSessionTest : public ::testing::Test {
protected:
    RequestSessionTest() : sio(clock), pollTimer(clock.createTimer()), comm(clock), session(clock)
    {
        comm.InitObject(pollTimer.get());
        sio.addPort(1);
        comm.OpenComm(1, 9600, 0, 0);
        session.attach(&comm);
        QObject::connect(&session, &RequestSession::outcome,
                         [this](const RequestOutcome& o) { outcomes.push_back(o); });
        QObject::connect(&session, &RequestSession::decoded,
                         [this](const DecodedReply& r) { decodes.push_back(r); });
    }

    // Sends a read of one register under pendingCmd; the module's answer (if any) comes replyAfter ms later.
    void request(qint32 pendingCmd, const char* frame, const char* label = "读取CH1")
    {
        session.setPendingCmd(pendingCmd);
        // framed adds the two check bytes, so six bytes of text become an eight-byte frame. The
        // assertion means this helper fits only requests that go out at once, not ones that are
        // held.
        ASSERT_EQ(session.send(framed(frame), QString::fromUtf8(label)), RequestSession::SendResult::Sent);
    }
    // The fake port wants a clock time, so the delay is added to now; called from onWrite, it
    // counts from the moment the frame was written, also for a held one.
    void answer(qint64 afterMs, const QByteArray& reply) { sio.deliver(1, clock.now() + afterMs, reply); }

    std::vector<Kind> kinds() const
    {
        std::vector<Kind> out;
        for (const RequestOutcome& o : outcomes)
            out.push_back(o.kind);
        return out;
    }
    int count(Kind kind) const
    {
        // kinds() returns a new vector on each call; begin and end must come from the same one.
        const std::vector<Kind> all = kinds();
        return int(std::count(all.begin(), all.end(), kind));
    }

    VirtualClock clock;
    FakeSio sio;
    std::unique_ptr<Timer> pollTimer;
    cComm comm;
    RequestSession session;
    std::vector<RequestOutcome> outcomes;
    std::vector<DecodedReply> decodes;
};

TEST(RequestSessionWindow, StaysUnderASecondFrom9600UpAndCoversTheFramesAtSlowRates)
{
    const int readBytes = 8;
    // Station, function, byte count, four data bytes and two check bytes make 9. With the 8-byte
    // request that is 17 bytes; at 11 bits each they are 187 bits, 623.3 ms at 300 bit/s, hence
    // the 624 below.
    const int readReply = RequestSession::expectedReplyBytes(framed("01 03 00 28 00 02"));
    EXPECT_EQ(readReply, 9);
    EXPECT_EQ(RequestSession::expectedReplyBytes(framed("01 06 00 01 00 05")), 8);
    for (const qint32 baud : {9600, 19200, 38400, 57600, 115200})
        EXPECT_LT(RequestSession::replyWindowMs(readBytes, readReply, baud), 1000) << baud;
    // At 300 bit/s both frames alone take 624 ms on the line: the window still leaves the turnaround.
    EXPECT_GE(RequestSession::replyWindowMs(readBytes, readReply, 300), 624 + 250);
    EXPECT_GT(RequestSession::replyWindowMs(readBytes, readReply, 1200),
              RequestSession::replyWindowMs(readBytes, readReply, 9600));
}

TEST_F(RequestSessionTest, SilenceIsReportedOnceWhenTheWindowCloses)
{
    request(2, "01 03 00 28 00 01");
    // The sizes must be those of the request above, 8 bytes out and 7 back for one register, or
    // the step to the last millisecond would miss the boundary.
    const qint32 window = RequestSession::replyWindowMs(8, 7, 9600);
    clock.advance(window - 1);
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Sent}));
    clock.advance(1);
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Sent, Kind::NoReply}));
    EXPECT_EQ(describe(outcomes[1]), "无应答: 读取CH1 (地址 1, 9600)");
    EXPECT_EQ(outcomes[1].direction(), RequestOutcome::Direction::None);
    clock.advance(10000);
    EXPECT_EQ(count(Kind::NoReply), 1) << "later ticks say nothing more";
    EXPECT_FALSE(session.waiting());
}

TEST_F(RequestSessionTest, AnsweredReplyIsDecodedWithItsTimeAndBytes)
{
    request(2, "01 03 00 28 00 01");
    const QByteArray reply = framed("01 03 02 00 FD");
    answer(30, reply);
    clock.advance(2000);
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Sent, Kind::Ok}));
    EXPECT_EQ(outcomes[0].frame, framed("01 03 00 28 00 01"));
    EXPECT_EQ(outcomes[0].direction(), RequestOutcome::Direction::Sent);
    EXPECT_EQ(outcomes[1].frame, reply);
    EXPECT_EQ(outcomes[1].direction(), RequestOutcome::Direction::Received);
    // Taken by the poll at 50 ms, announced by the first poll more than 100 ms later.
    EXPECT_EQ(outcomes[1].elapsedMs, 200);
    EXPECT_EQ(statusText(outcomes[1]), "读取CH1: 已应答, 用时 200 ms");
    ASSERT_EQ(decodes.size(), 1u);
    ASSERT_EQ(decodes[0].updates.size(), 1);
    EXPECT_EQ(fieldText(decodes[0].updates[0], QLocale()), "25.3");
    // Nums keeps the raw register value, 0x00FD = 253; the displayed text is a tenth of it.
    EXPECT_FLOAT_EQ(session.Nums(), 253);
    EXPECT_EQ(session.RecvBytes(), reply);
}

TEST_F(RequestSessionTest, AReplyAfterTheWindowIsLateAndNotDecoded)
{
    request(2, "01 03 00 28 00 01");
    // Past the window at 9600, so NoReply is reported first and the frame finds no request
    // waiting. It is still logged, with its bytes, but fills no field.
    answer(700, framed("01 03 02 00 FD"));
    clock.advance(2000);
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Sent, Kind::NoReply, Kind::Late}));
    EXPECT_TRUE(decodes.empty());
    EXPECT_TRUE(describe(outcomes.back()).startsWith("迟到的应答"));
    EXPECT_TRUE(describe(outcomes.back()).endsWith(GetHEXString(framed("01 03 02 00 FD"))));
}

// A slow module: CH1 is asked, then CH2 before CH1's answer has come. Whatever arrives next is
// CH1's answer (alone or joined to CH2's), and it must never show in CH2's box.
TEST_F(RequestSessionTest, ARequestThatReplacesAWaitingOneNeverGetsItsReply)
{
    // The two answers come 100 ms apart, like the requests. The silence rule needs more than 100
    // ms, so they join into one frame, which is why a single Late and a single NoReply are
    // expected.
    for (const int turnaround : {400, 700}) {
        outcomes.clear();
        decodes.clear();
        sio.onWrite = [this, turnaround](int, const QByteArray& bytes) {
            const bool ch1 = bytes == framed("01 03 00 28 00 01");
            answer(turnaround, framed(ch1 ? "01 03 02 00 FD" : "01 03 02 FF 38"));
        };
        request(2, "01 03 00 28 00 01", "读取CH1");
        clock.advance(100);
        request(3, "01 03 00 29 00 01", "读取CH2");
        // Long enough for the quiet time after the late frame to run out as well; otherwise the
        // first request of the next pass would be held and fail in request().
        clock.advance(3000);
        ASSERT_GE(outcomes.size(), 4u) << turnaround;
        EXPECT_EQ(describe(outcomes[1]), "已取消: 读取CH1 (地址 1, 9600): 应答未到就发送了新的请求");
        EXPECT_EQ(count(Kind::Late), 1) << turnaround;
        EXPECT_EQ(count(Kind::NoReply), 1) << "CH2's answer came joined to CH1's: " << turnaround;
        EXPECT_TRUE(decodes.empty()) << turnaround;
    }
}

// A reply that is complete but waits for the reply timer belongs to its own request, also when the
// next request goes out first; a reply cut off by the next request is nobody's.
TEST_F(RequestSessionTest, ANewRequestTakesTheCompleteReplyOfTheOldOneFirst)
{
    sio.onWrite = [this](int, const QByteArray& bytes) {
        const bool ch1 = bytes == framed("01 03 00 28 00 01");
        answer(20, framed(ch1 ? "01 03 02 00 FD" : "01 03 02 FF 38"));
    };
    request(2, "01 03 00 28 00 01", "读取CH1");
    clock.advance(300); // announced at 200; the reply timer would parse at 500
    request(3, "01 03 00 29 00 01", "读取CH2");
    clock.advance(3000);
    // The Ok of CH1 stands before the second Sent: send judges the complete reply before it writes
    // the new frame.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Sent, Kind::Ok, Kind::Sent, Kind::Ok}));
    ASSERT_EQ(decodes.size(), 2u);
    EXPECT_EQ(decodes[0].updates[0].field, "CH1");
    EXPECT_EQ(decodes[1].updates[0].field, "CH2");
    // 0xFF38 is read as a signed 16-bit value: 65336 - 65536 = -200, shown as -20.
    EXPECT_EQ(fieldText(decodes[1].updates[0], QLocale()), "-20");

    outcomes.clear();
    decodes.clear();
    sio.onWrite = [this](int, const QByteArray& bytes) {
        if (bytes == framed("01 03 00 28 00 01"))
            answer(20, framed("01 03 02 00 FD"));
        else
            answer(60, framed("01 03 02 FF 38"));
    };
    request(2, "01 03 00 28 00 01", "读取CH1");
    // Taken at 50, the bytes have been silent for only 50 ms here, so the reply does not count as
    // complete and the new request drops them. If they stayed, they would join CH2's answer and
    // spoil it.
    clock.advance(100); // CH1's reply taken by a poll, not yet announced
    request(3, "01 03 00 29 00 01", "读取CH2");
    clock.advance(3000);
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Sent, Kind::Replaced, Kind::Sent, Kind::Ok}));
    ASSERT_EQ(decodes.size(), 1u);
    EXPECT_EQ(decodes[0].updates[0].field, "CH2");
}

// A module slower than the reply window: the first request ends in "无应答" and its reply comes later.
// For every pair of requests whose replies have the same shape, the second one, pressed right after,
// waits for the line to settle, the late reply is dropped, and nothing is decoded that it did not
// answer itself.
TEST_F(RequestSessionTest, ALateReplyIsNeverDecodedForTheNextRequestOfTheSameShape)
{
    // The second reply carries 0x00F8, 24.8, where CH1's late one carries 0x00FD, 25.3, so the
    // decoded text tells whose reply was used.
    const struct {
        const char* name;
        qint32 firstCmd;
        const char* first;
        const char* firstReply;
        qint32 secondCmd;
        const char* second;
        const char* secondReply;
        const char* secondText;
    } pairs[] = {
        {"ch1 then ch2", 2, "01 03 00 28 00 01", "01 03 02 00 FD", 3, "01 03 00 29 00 01", "01 03 02 00 F8",
         "24.8"},
        {"write then ch2", 0, "01 06 01 F4 00 05", "01 06 01 F4 00 05", 3, "01 03 00 29 00 01",
         "01 03 02 00 F8", "24.8"},
    };
    // At 20 ms the second request is answered within its window and decoded; at 700 ms it is
    // missed too, so both replies end as Late and nothing is decoded.
    for (const qint64 secondDelay : {qint64(20), qint64(700)}) {
        for (const auto& p : pairs) {
            SCOPED_TRACE(::testing::Message() << p.name << ", second answered after " << secondDelay);
            outcomes.clear();
            decodes.clear();
            sio.onWrite = [&](int, const QByteArray& bytes) {
                if (bytes == framed(p.first))
                    answer(700, framed(p.firstReply));
                else
                    answer(secondDelay, framed(p.secondReply));
            };
            request(p.firstCmd, p.first, "读取CH1");
            // Stops at the moment the miss is reported, so the second request is pressed while the
            // first reply, due at 700, is still on its way.
            ASSERT_TRUE(clock.advanceUntil([&] { return count(Kind::NoReply) == 1; }, 1000));
            session.setPendingCmd(p.secondCmd);
            // Called directly because request() insists on Sent.
            EXPECT_EQ(session.send(framed(p.second), "读取CH2"), RequestSession::SendResult::Held);
            EXPECT_EQ(statusText(outcomes.back()), "读取CH2: 等待线路安静后发送");
            EXPECT_TRUE(decodes.empty());
            clock.advance(4000);
            EXPECT_EQ(count(Kind::Late), secondDelay == 700 ? 2 : 1);
            EXPECT_EQ(count(Kind::Sent), 2) << "the held request goes out on its own";
            if (secondDelay == 700) {
                EXPECT_TRUE(decodes.empty());
            } else {
                ASSERT_EQ(decodes.size(), 1u);
                ASSERT_EQ(decodes[0].updates.size(), 1);
                EXPECT_EQ(decodes[0].updates[0].field, "CH2");
                EXPECT_EQ(fieldText(decodes[0].updates[0], QLocale()), QString::fromUtf8(p.secondText));
            }
            clock.advance(2000); // the line settles before the next case
        }
    }
}

// The quiet time runs from the missed request's send, and starts again from a late frame.
TEST_F(RequestSessionTest, ARequestPressedDuringTheQuietTimeIsSentWhenItEnds)
{
    std::vector<qint64> writes;
    sio.onWrite = [&](int, const QByteArray&) { writes.push_back(clock.now()); };
    request(2, "01 03 00 28 00 01");
    ASSERT_TRUE(clock.advanceUntil([&] { return count(Kind::NoReply) == 1; }, 1000));
    // The clock started at 0, so this puts the reply at 700 whatever the length of the window was.
    answer(700 - clock.now(), framed("01 03 02 00 FD"));
    session.setPendingCmd(3);
    ASSERT_EQ(session.send(framed("01 03 00 29 00 01"), "读取CH2"), RequestSession::SendResult::Held);
    EXPECT_TRUE(session.holding());
    clock.advance(3000);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(count(Kind::Late), 1);
    // The late frame is announced once the port object has seen it whole and silence after it.
    EXPECT_GE(writes[1], 700 + 1000);
    // Counted from the missed send at 0 alone, the wait would end at 1000; the late frame moves
    // it. Up to 50 ms pass until a poll takes the frame and up to 150 until the silence is
    // noticed, which leaves 50 of the 250 to spare.
    EXPECT_LE(writes[1], 700 + 1000 + 250);
    EXPECT_FALSE(session.holding());

    // Another station's late reply cannot be taken for this one's: no wait.
    outcomes.clear();
    writes.clear();
    sio.onWrite = [&](int, const QByteArray&) { writes.push_back(clock.now()); };
    request(2, "01 03 00 28 00 01");
    ASSERT_TRUE(clock.advanceUntil([&] { return count(Kind::NoReply) == 1; }, 1000));
    const qint64 pressed = clock.now();
    session.setPendingCmd(2);
    EXPECT_EQ(session.send(framed("02 03 00 28 00 01"), "读取CH1"), RequestSession::SendResult::Sent);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1], pressed);
}

TEST_F(RequestSessionTest, RepliesThatDoNotFitAreLoggedButNotDecoded)
{
    // Each row breaks one rule against a read of one register at station 1. In the last, the
    // length is the expected 7 bytes, but the count byte claims four data bytes where only two
    // follow, so checking the length alone would accept it.
    const struct {
        const char* name;
        const char* reply;
        const char* detail;
    } cases[] = {
        {"other station", "07 03 02 00 FD", "站地址为 07, 请求的是 01"},
        {"other function", "01 04 02 00 FD", "功能码为 04, 请求的是 03"},
        {"more registers than asked", "01 03 04 00 FD 00 FE", "长度 9 字节与请求不符"},
        {"byte count against length", "01 03 04 00 FD", "长度 7 字节与请求不符"},
    };
    for (const auto& c : cases) {
        outcomes.clear();
        decodes.clear();
        request(2, "01 03 00 28 00 01");
        answer(20, framed(c.reply));
        clock.advance(2000);
        ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Sent, Kind::EchoMismatch})) << c.name;
        EXPECT_EQ(outcomes[1].detail, QString::fromUtf8(c.detail)) << c.name;
        EXPECT_FALSE(outcomes[1].writeRefused()) << c.name << ": a read is never a refused write";
        EXPECT_TRUE(describe(outcomes[1]).startsWith("接收: \r\n" + GetHEXString(framed(c.reply)))) << c.name;
        EXPECT_TRUE(decodes.empty()) << c.name;
    }
}

TEST_F(RequestSessionTest, StationZeroTakesAnAnswerFromAnyStation)
{
    // Everything else in the reply fits: two registers give 3 + 4 + 2 = 9 bytes, so the station,
    // 05 against 00, is the only difference.
    request(39, "00 03 01 F4 00 02", "读取所有偏移值");
    answer(20, framed("05 03 04 FF F6 00 05"));
    clock.advance(2000);
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Sent, Kind::Ok}));
}

TEST_F(RequestSessionTest, WritesAreComparedWithTheirReply)
{
    // Function 06 is echoed whole, so a single changed byte is a mismatch. Function 10 answers
    // with just the start register and the count, so the written values cannot be compared. An
    // exception sets the top bit of the function, 06 becoming 86, followed by the code.
    const struct {
        const char* name;
        const char* request;
        const char* reply;
        Kind kind;
        const char* line;
    } cases[] = {
        {"single echoed", "01 06 01 F4 00 0F", "01 06 01 F4 00 0F", Kind::Ok, "写入成功: 设置"},
        {"single echo differs", "01 06 01 F4 00 0F", "01 06 01 F4 00 0E", Kind::EchoMismatch,
         "写入失败: 设置: 回显与请求不同"},
        {"multiple confirmed", "01 10 01 F4 00 02 04 00 05 FF FB", "01 10 01 F4 00 02", Kind::Ok,
         "写入成功: 设置"},
        {"multiple count differs", "01 10 01 F4 00 02 04 00 05 FF FB", "01 10 01 F4 00 01",
         Kind::EchoMismatch, "写入失败: 设置: 应答的寄存器地址或数量与请求不同"},
        {"refused by exception", "01 06 01 F4 00 C8", "01 86 03", Kind::Exception,
         "写入失败: 设置: 模块拒绝 (异常码 03 非法数据值)"},
    };
    for (const auto& c : cases) {
        outcomes.clear();
        session.setPendingCmd(0);
        session.send(framed(c.request), "设置");
        answer(20, framed(c.reply));
        clock.advance(2000);
        ASSERT_EQ(outcomes.size(), 2u) << c.name;
        EXPECT_EQ(outcomes[1].kind, c.kind) << c.name;
        EXPECT_EQ(describe(outcomes[1]).split("\r\n").last(), QString::fromUtf8(c.line)) << c.name;
    }
}

TEST_F(RequestSessionTest, ConfirmedLineSettingsSayHowTheModuleAnswersNext)
{
    session.send(framed("01 06 00 01 00 05"), "设置站地址");
    answer(20, framed("01 06 00 01 00 05"));
    clock.advance(2000);
    ASSERT_EQ(outcomes.back().setting, RequestOutcome::Setting::StationAddress);
    EXPECT_EQ(outcomes.back().settingValue, 5);
    EXPECT_EQ(describe(outcomes.back()).split("\r\n").last(),
              "写入成功: 设置站地址; 模块此后只应答站地址 5, 请在“地址”框填入 5");

    // Still addressed to station 1 after the change to 5: the fake port plays back whatever
    // answer() was given and has no module behind it.
    session.send(framed("01 06 00 03 00 06"), "设置波特率");
    answer(20, framed("01 06 00 03 00 06"));
    clock.advance(2000);
    EXPECT_EQ(outcomes.back().settingValue, 19200);
    EXPECT_EQ(describe(outcomes.back()).split("\r\n").last(),
              "写入成功: 设置波特率; 模块发出本应答后改用 19200 bit/s: 请关闭串口, 在“通迅口”选择 19200 "
              "后重新打开");
}

TEST_F(RequestSessionTest, AFailedWriteIsReportedAndNotLoggedAsSent)
{
    sio.failCall("sio_write", 1, SIO_TIMEOUT, 1);
    session.setPendingCmd(2);
    EXPECT_EQ(session.send(framed("01 03 00 28 00 01"), "读取CH1"), RequestSession::SendResult::WriteFailed);
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::WriteFailed}));
    EXPECT_EQ(describe(outcomes[0]), "发送失败: 读取CH1 (地址 1, 9600): 写入超时, 未发出: " +
                                         GetHEXString(framed("01 03 00 28 00 01")));
    clock.advance(2000);
    EXPECT_EQ(outcomes.size(), 1u) << "no window is opened for a frame that did not go out";
}

TEST_F(RequestSessionTest, BytesThatFailTheCheckAreReportedWithTheBytes)
{
    request(2, "01 03 00 28 00 01");
    QByteArray bad = framed("01 03 02 00 FD");
    // Index 4 is the low data byte. The frame keeps its length and header and would read as 25.4,
    // so only the check bytes show the damage.
    bad[4] = char(0xFE);
    answer(20, bad);
    clock.advance(2000);
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Sent, Kind::CheckFailed}));
    EXPECT_TRUE(describe(outcomes[1]).startsWith("校验错误"));
    EXPECT_TRUE(describe(outcomes[1]).endsWith(GetHEXString(bad)));
    EXPECT_TRUE(decodes.empty());
}

TEST_F(RequestSessionTest, ASweepSilencesTheSessionAndCancelsTheWaitingRequest)
{
    request(2, "01 03 00 28 00 01");
    session.cancel();
    session.setPendingCmd(-1);
    answer(20, framed("01 03 02 00 FD"));
    clock.advance(2000);
    // cancel reports the waiting request as Replaced; the reply at 20 ms then goes unmentioned,
    // not even as Late.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Sent, Kind::Replaced}));
    EXPECT_FALSE(session.timer1().isEnabled()) << "OnComm does nothing while PendingCmd is -1";
}

TEST_F(RequestSessionTest, AfterShutdownNothingIsParsedOrSent)
{
    request(2, "01 03 00 28 00 01");
    answer(20, framed("01 03 02 00 FD"));
    // Stops in the gap where OnComm has started timer1 but the reply has not been parsed yet, the
    // state in which a pending parse must be dropped.
    ASSERT_TRUE(clock.advanceUntil([&] { return session.timer1().isEnabled(); }, 1000));
    session.shutdown();
    EXPECT_FALSE(session.timer1().isEnabled());
    clock.advance(2000);
    // Neither the reply nor the end of the window is reported any more.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Sent}));
    EXPECT_EQ(session.send(framed("01 03 00 28 00 01"), "读取CH1"), RequestSession::SendResult::PortClosed);
}

} // namespace
