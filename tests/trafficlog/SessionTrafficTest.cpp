/*
 * Runs a real request session over a fake serial port on virtual time and checks what ends up in
 * the traffic log. Each exchange sends a request and plays the module's answer; SessionTraffic
 * turns the session's outcomes into entries, which the test reads back from the log file. The
 * session, port and log share one clock, so timeouts and late replies come out the same on each
 * run. The exchanges build on each other: a missed reply delays the next request.
 */
#include "trafficlog/SessionTraffic.h"
#include "base/Timer.h"
#include "protocol/FrameCodec.h"
#include "serial/cComm.h"
#include "session/RequestSession.h"
#include "tests/support/FakeSio.h"
#include "tests/support/Frames.h"
#include "tests/support/VirtualClock.h"
#include "trafficlog/TrafficLog.h"
#include "trafficlog/TrafficLogReader.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using Outcome = TrafficEntry::Outcome;
using Dir = TrafficEntry::Direction;

// A session on COM1 at 9600 over the fake line, its outcomes written to a log in a private folder.
class SessionTrafficTest : public ::testing::Test {
protected:
    // The members are built in the order they are declared, not in the order of this list. The
    // log's options use the folder and the clock, and the traffic object refers to session and
    // log, so those have to stay declared before their users.
    SessionTrafficTest()
        : sio(clock), pollTimer(clock.createTimer()), comm(clock), session(clock), log(clock, logOptions()),
          traffic(session, log, [] {
              // Gives the port name, device and settings that the entries are expected to carry:
              // 9600, even parity and 2 stop bits print as 9600 8E2.
              return SessionTraffic::Line{QStringLiteral("COM1"), QStringLiteral("/dev/pts/7"), 9600,
                                          TrafficEntry::Parity::Even, 2};
          })
    {
        comm.InitObject(pollTimer.get());
        sio.addPort(1);
        comm.OpenComm(1, 9600, 1, 2);
        session.attach(&comm);
    }
    TrafficLog::Options logOptions()
    {
        TrafficLog::Options o;
        o.folder = dir.path();
        o.now = [this] {
            // Log time is a fixed morning plus the virtual milliseconds, so it moves only when the
            // clock is advanced.
            return QDateTime(QDate(2026, 12, 31), QTime(10, 0), QTimeZone(3600)).addMSecs(clock.now());
        };
        return o;
    }
    // One exchange: a request under pendingCmd and the module's answer replyAfter ms later.
    void exchange(qint32 pendingCmd, const char* request, const QByteArray& reply, qint64 replyAfter = 20)
    {
        session.setPendingCmd(pendingCmd);
        session.send(framed(request), QStringLiteral("读取"));
        // After a missed reply the request waits for the line to settle; the module answers what it gets.
        ASSERT_TRUE(clock.advanceUntil([&] { return !session.holding(); }, 3000));
        // The delay counts from the moment the session stops holding the request, not from the
        // call of send(). An empty reply delivers nothing, and the 2000 ms below then let the
        // request time out.
        if (!reply.isEmpty())
            sio.deliver(1, clock.now() + replyAfter, reply);
        clock.advance(2000);
    }
    // Reads the file while the log object is still alive, so only what has already reached the
    // file counts.
    QList<TrafficEntry> logged() const { return TrafficLogReader::read(log.currentPath()).entries; }

    QTemporaryDir dir;
    VirtualClock clock;
    FakeSio sio;
    std::unique_ptr<Timer> pollTimer;
    cComm comm;
    RequestSession session;
    TrafficLog log;
    SessionTraffic traffic;
};

TEST_F(SessionTrafficTest, EveryOutcomeOfASessionIsLoggedWithItsLineAndBytes)
{
    // Changes a data byte and keeps the check bytes computed for 00 FD, so the frame's length and
    // station are right but its check fails.
    QByteArray bad = framed("01 03 02 00 FD");
    bad[4] = char(0xFE);
    exchange(2, "01 03 00 28 00 01", framed("01 03 02 00 FD"));      // decoded
    exchange(2, "01 03 00 28 00 01", {});                            // no reply
    exchange(2, "01 03 00 28 00 01", framed("01 83 02"));            // exception
    exchange(2, "01 03 00 28 00 01", bad);                           // check failed
    exchange(2, "01 03 00 28 00 01", framed("07 03 02 00 FD"));      // another station
    exchange(2, "01 03 00 28 00 01", framed("01 04 02 00 FD"));      // another function
    exchange(2, "01 03 00 28 00 01", framed("01 03 02 00 FD"), 700); // late
    exchange(0, "01 06 01 F4 00 0F", framed("01 06 01 F4 00 0F"));   // write confirmed
    exchange(0, "01 06 01 F4 00 0F", framed("01 06 01 F4 00 0E"));   // write refused
    // Armed only now, so that the nine exchanges before it get their writes through.
    sio.failCall("sio_write", 1, SIO_TIMEOUT, 1);
    exchange(2, "01 03 00 28 00 01", {}); // write failed

    const QList<TrafficEntry> entries = logged();
    QList<Outcome> outcomes;
    for (const TrafficEntry& e : entries) {
        if (e.outcome != Outcome::Sent)
            outcomes << e.outcome;
        EXPECT_EQ(e.port, "COM1");
        EXPECT_EQ(e.device, "/dev/pts/7");
        EXPECT_EQ(lineSettingsText(e), "9600 8E2");
        // A reply from another station is logged under the sender's number, 7; the rest, the
        // events without bytes included, carry the station asked.
        EXPECT_EQ(e.station, e.outcome == Outcome::OtherStation ? 7 : 1) << toLogLine(e).toStdString();
    }
    // Ten exchanges give eleven outcomes: the reply after 700 ms is logged first as no reply and
    // then as late.
    EXPECT_EQ(outcomes,
              (QList<Outcome>{Outcome::Decoded, Outcome::NoReply, Outcome::Exception, Outcome::CheckFailed,
                              Outcome::OtherStation, Outcome::Unexpected, Outcome::NoReply, Outcome::Late,
                              Outcome::Confirmed, Outcome::Refused, Outcome::WriteFailed}));

    ASSERT_GE(entries.size(), 5);
    // The first three exchanges each log the request and then its outcome, so entries 0, 2 and 4
    // are requests and 1, 3 and 5 are the decoded value, the missed reply and the exception.
    EXPECT_EQ(entries[0].direction, Dir::Sent);
    EXPECT_EQ(entries[0].bytes, framed("01 03 00 28 00 01"));
    EXPECT_EQ(entries[1].direction, Dir::Received);
    EXPECT_EQ(entries[1].bytes, framed("01 03 02 00 FD"));
    EXPECT_FALSE(entries[1].value.isEmpty());
    // The data 00 FD is 253, shown in tenths.
    EXPECT_TRUE(entries[1].value.contains("25.3")) << entries[1].value.toStdString();
    EXPECT_EQ(entries[3].direction, Dir::Event);
    EXPECT_TRUE(entries[3].bytes.isEmpty());
    EXPECT_EQ(entries[5].exceptionCode, 2);
    EXPECT_EQ(entries[5].bytes, framed("01 83 02"));
    EXPECT_TRUE(entries[5].value.isEmpty()) << "only a trusted reply carries values";
    EXPECT_EQ(entries.last().direction, Dir::Sent);
    EXPECT_EQ(entries.last().bytes, framed("01 03 00 28 00 01"));
}

} // namespace
