// The core borrowing a port that the sio_ layer has open, polled on the virtual clock.
#include "device/SioLine.h"
#include "device/TransactionEngine.h"
#include "tests/support/FakeSio.h"
#include "tests/support/Frames.h"
#include "tests/support/VirtualClock.h"

#include "serial/Sio.h"

#include <gtest/gtest.h>

namespace {

using K = Outcome::Kind;
constexpr int kCom = 3;

// Plays the lender: the port is already open in the sio_ layer before a test lets the line borrow
// it. What the port answers is set through the two reply fields.
class SioLineTest : public ::testing::Test {
protected:
    SioLineTest()
    {
        sio.addPort(kCom);
        sio_open(kCom);
        // Each write to the port schedules the current reply, counted from the moment of the
        // write. With an empty reply the module stays silent, as in the tests that never set one.
        sio.onWrite = [this](int port, const QByteArray&) {
            if (!reply.isEmpty())
                sio.deliver(port, clock.now() + replyAfterMs, reply);
        };
    }

    // The order of declaration matters: the port, the line and the engine refer to members above
    // them, and destruction runs the other way, so the engine goes first and the clock last.
    VirtualClock clock;
    FakeSio sio{clock};
    SioLine line{clock, kCom};
    TransactionEngine engine{line, clock};
    QByteArray reply;
    qint64 replyAfterMs = 10;
};

TEST_F(SioLineTest, LendsAnOpenPortToTheEngine)
{
    ASSERT_EQ(line.open(PortSettings{}).kind, K::Ok);
    reply = framed("01 03 02 00 FD");
    std::optional<TransactionResult> result;
    qint64 at = -1;
    engine.submit(Frame::readHolding(1, 0x28, 1), [&](const TransactionResult& r) {
        result = r;
        at = clock.now();
    });
    // 30 ms leaves room for the 10 ms delay and the poll that then finds the bytes.
    clock.advance(30);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome.kind, K::Ok);
    EXPECT_EQ(result->reply.registers(), QVector<quint16>{0x00FD});
    // Found by the next poll after the bytes came.
    EXPECT_GE(at, replyAfterMs);
    EXPECT_LE(at, replyAfterMs + SioLine::kPollIntervalMs);
    EXPECT_EQ(sio.written(kCom), Frame::readHolding(1, 0x28, 1).bytes());
}

// A borrower that moves a module to other line settings follows it; the first open takes the port as
// the lender set it up, whatever the settings passed say.
TEST_F(SioLineTest, LaterOpensSetOtherLineSettingsOnThePort)
{
    // Puts the port in the state that the lent settings describe, so that neither of the first two
    // opens has anything to change.
    ASSERT_EQ(sio_ioctl(kCom, sioBaudCodeForRate(9600), P_NONE | BIT_8 | STOP_1), SIO_OK);
    PortSettings lent{QStringLiteral("COM3"), 9600};
    ASSERT_EQ(line.open(lent).kind, K::Ok);
    EXPECT_FALSE(line.changedPort());
    line.close();
    ASSERT_EQ(line.open(lent).kind, K::Ok);
    EXPECT_FALSE(line.changedPort()) << "the same settings again leave the port alone";

    // The rows build on one another: each starts from the port as the row before left it. That is
    // why the refused 56000 expects 115200 with odd parity, the result of the row above it, so the
    // order must be kept.
    const struct {
        int baud;
        PortSettings::Parity parity;
        PortSettings::StopBits stop;
        K outcome;
        int rateAfter;
        int modeAfter;
    } cases[] = {
        {19200, PortSettings::Parity::None, PortSettings::StopBits::One, K::Ok, 19200,
         P_NONE | BIT_8 | STOP_1},
        {19200, PortSettings::Parity::Even, PortSettings::StopBits::Two, K::Ok, 19200,
         P_EVEN | BIT_8 | STOP_2},
        {115200, PortSettings::Parity::Odd, PortSettings::StopBits::One, K::Ok, 115200,
         P_ODD | BIT_8 | STOP_1},
        // No code in the serial library: refused, the port keeps what it had.
        {56000, PortSettings::Parity::None, PortSettings::StopBits::One, K::UnsupportedRate, 115200,
         P_ODD | BIT_8 | STOP_1},
        {9600, PortSettings::Parity::None, PortSettings::StopBits::One, K::Ok, 9600, P_NONE | BIT_8 | STOP_1},
    };
    for (const auto& c : cases) {
        PortSettings s = lent;
        s.baud = c.baud;
        s.parity = c.parity;
        s.stopBits = c.stop;
        // The line is closed first so that each row is a fresh open, the point at which settings
        // are applied.
        line.close();
        EXPECT_EQ(line.open(s).kind, c.outcome) << c.baud;
        EXPECT_EQ(sio.baudRate(kCom), c.rateAfter) << c.baud;
        EXPECT_EQ(sio.mode(kCom), c.modeAfter) << c.baud;
    }
    // The last row brought the port back to 9600 8N1, as it was lent, and the flag is still set:
    // it tells that the line has set the port, not that the port now differs.
    EXPECT_TRUE(line.changedPort());
}

TEST_F(SioLineTest, RefusesAPortTheLenderHasNotOpened)
{
    SioLine other(clock, kCom + 1);
    EXPECT_EQ(other.open(PortSettings{}).kind, K::NotOpen);
}

TEST_F(SioLineTest, CloseStopsPollingAndLeavesThePortOpen)
{
    ASSERT_EQ(line.open(PortSettings{}).kind, K::Ok);
    clock.advance(10);
    // Shows that polling was running at all; otherwise the unchanged count after the close would
    // prove nothing.
    EXPECT_GT(sio.countOf("sio_read"), 0);
    line.close();
    const int reads = sio.countOf("sio_read");
    clock.advance(50);
    EXPECT_EQ(sio.countOf("sio_read"), reads);
    // The port belongs to the lender, so closing the borrowing line must not close it.
    EXPECT_TRUE(sio.isOpen(kCom));
    EXPECT_EQ(sio.countOf("sio_close"), 0);
}

TEST_F(SioLineTest, ReadErrorIsALostPort)
{
    ASSERT_EQ(line.open(PortSettings{}).kind, K::Ok);
    std::optional<TransactionResult> result;
    engine.submit(Frame::readHolding(1, 0x28, 1), [&](const TransactionResult& r) { result = r; });
    // No reply is set, so only the failing read can end this request. One poll interval is enough
    // for that, long before a timeout would.
    sio.failCall("sio_read", kCom, SIO_IOERROR);
    clock.advance(SioLine::kPollIntervalMs);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome.kind, K::PortLost);
}

TEST_F(SioLineTest, WriteErrorsMapToOutcomes)
{
    ASSERT_EQ(line.open(PortSettings{}).kind, K::Ok);
    // The two errors must stay apart: an I/O error means that the port is gone, a timeout only
    // that this write failed while the port may still be usable.
    sio.failCall("sio_write", kCom, SIO_IOERROR, 1);
    EXPECT_EQ(line.write(QByteArray("x")).kind, K::PortLost);
    sio.failCall("sio_write", kCom, SIO_TIMEOUT, 1);
    EXPECT_EQ(line.write(QByteArray("x")).kind, K::WriteFailed);
}

} // namespace
