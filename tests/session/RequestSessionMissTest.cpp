// What the window's exchange tells the engine it runs on: a request it replaced and that got no reply
// either keeps the line as a miss of its own does, and a frame that ended a request owes nothing.
#include "base/Timer.h"
#include "serial/cComm.h"
#include "session/RequestSession.h"
#include "tests/support/FakeSio.h"
#include "tests/support/Frames.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Kind = Outcome::Kind;

const QByteArray kReadCh1 = framed("01 03 00 28 00 01");
const QByteArray kStation2Ch1 = framed("02 03 00 28 00 01");

class RequestSessionMiss : public ::testing::Test {
protected:
    RequestSessionMiss() : sio(clock), pollTimer(clock.createTimer()), comm(clock), session(clock)
    {
        comm.InitObject(pollTimer.get());
        sio.addPort(1);
        comm.OpenComm(1, 9600, 0, 0);
        session.attach(&comm);
        sio.onWrite = [this](int, const QByteArray&) { writes.push_back(clock.now()); };
        QObject::connect(&session, &RequestSession::outcome,
                         [this](const RequestOutcome& o) { kinds.push_back(o.kind); });
    }

    RequestSession::SendResult press(const QByteArray& frame, const char* label)
    {
        session.setPendingCmd(2);
        return session.send(frame, QString::fromUtf8(label));
    }

    VirtualClock clock;
    FakeSio sio;
    std::unique_ptr<Timer> pollTimer;
    cComm comm;
    RequestSession session;
    std::vector<qint64> writes;
    std::vector<Kind> kinds;
};

TEST_F(RequestSessionMiss, AReplacedRequestThatGotNoReplyHoldsTheNextOneToItsStation)
{
    ASSERT_EQ(press(kReadCh1, "读取CH1"), RequestSession::SendResult::Sent);
    clock.advance(100);
    ASSERT_EQ(press(kStation2Ch1, "读取CH1"), RequestSession::SendResult::Sent)
        << "a replacement goes at once";
    ASSERT_TRUE(clock.advanceUntil([&] { return !session.waiting(); }, 2000));
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Sent, Kind::Replaced, Kind::Sent, Kind::NoReply}));
    // Station 1's reply to the replaced request may still come: station 1 waits for the quiet time
    // from that request's send at 0, although the request that ended without a reply was station 2's.
    ASSERT_EQ(press(kReadCh1, "读取CH1"), RequestSession::SendResult::Held);
    clock.advance(2000);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[2], 1000);
}

TEST_F(RequestSessionMiss, ARequestEndedByAFrameOfAnyKindHoldsNothing)
{
    QByteArray garbled = framed("01 03 02 00 FD");
    garbled[3] = char(0x01);
    for (const QByteArray& reply : {framed("01 03 02 00 FD"), garbled, framed("07 03 02 00 FD")}) {
        kinds.clear();
        writes.clear();
        ASSERT_EQ(press(kReadCh1, "读取CH1"), RequestSession::SendResult::Sent);
        sio.deliver(1, clock.now() + 20, reply);
        ASSERT_TRUE(clock.advanceUntil([&] { return !session.waiting(); }, 2000));
        EXPECT_NE(kinds.back(), Kind::NoReply);
        EXPECT_EQ(press(kReadCh1, "读取CH1"), RequestSession::SendResult::Sent)
            << GetHEXString(reply).toStdString();
        clock.advance(2000);
    }
}

} // namespace
