/*
 * Checks the port object cComm against a faked serial library, on a virtual clock that the tests
 * advance by hand. Opening a port makes the timer lent through InitObject poll every 50 ms; a poll
 * moves waiting bytes into the data buffer, and OnComm is raised once more than 100 ms have passed
 * without new ones. The tests therefore schedule bytes at fixed clock times, advance in multiples
 * of 50 and look at the library calls, the signals and the buffer.
 */
#include "serial/cComm.h"
#include "tests/support/FakeSio.h"
#include "tests/support/VirtualClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class cCommTest : public ::testing::Test {
protected:
    cCommTest() : sio(clock), timer(clock.createTimer()), comm(clock)
    {
        comm.InitObject(timer.get());
        sio.addPort(1);
        sio.addPort(3);
    }

    void openAt9600(int port = 1) { ASSERT_EQ(comm.OpenComm(port, 9600, 0, 0), cComm::Opened); }

    // Members are built from here down and destroyed in reverse: the clock comes first because the
    // others are made from it, and comm goes before the timer it was lent.
    VirtualClock clock;
    FakeSio sio;
    std::unique_ptr<Timer> timer;
    cComm comm;
};

TEST_F(cCommTest, InitObjectLeavesTheLentTimerDisabledAt50ms)
{
    EXPECT_FALSE(timer->isEnabled());
    EXPECT_EQ(timer->interval(), 50);
}

TEST_F(cCommTest, OpenConfiguresThePortAndStartsPolling)
{
    EXPECT_EQ(comm.OpenComm(3, 9600, 0, 0), cComm::Opened);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_TRUE(timer->isEnabled());
    ASSERT_EQ(sio.callsNamed("sio_ioctl").size(), 1u);
    EXPECT_EQ(sio.callsNamed("sio_ioctl")[0].args, (QVector<int>{3, 12, 3}));
    EXPECT_EQ(sio.callsNamed("sio_flowctrl")[0].args, (QVector<int>{3, 0}));
    EXPECT_EQ(sio.callsNamed("sio_DTR")[0].args, (QVector<int>{3, 1}));
    EXPECT_EQ(sio.callsNamed("sio_RTS")[0].args, (QVector<int>{3, 1}));
    EXPECT_EQ(sio.callsNamed("sio_SetWriteTimeouts").back().args, (QVector<int>{3, 100}));
}

TEST_F(cCommTest, TwoStopBitsAndEvenParityGiveModeWord31)
{
    // Stop bits 1 is stored as 4 and parity 2 as 24, as the rate table test reads back; with the 3
    // that a plain 9600 open sends, 3 + 4 + 24 = 31.
    ASSERT_EQ(comm.OpenComm(1, 9600, 1, 2), cComm::Opened);
    EXPECT_EQ(sio.mode(1), 31);
}

TEST_F(cCommTest, OpenWhileOpenReturns2AndTouchesNothing)
{
    openAt9600();
    timer->setEnabled(false);
    const auto before = comm.CommParam();
    sio.clearCalls();
    EXPECT_EQ(comm.OpenComm(3, 300, 1, 1), cComm::AlreadyOpen);
    EXPECT_EQ(comm.CommParam().Port, before.Port);
    EXPECT_EQ(comm.CommParam().Baud, before.Baud);
    EXPECT_EQ(comm.CommParam().StopBits, before.StopBits);
    EXPECT_FALSE(timer->isEnabled());
    EXPECT_TRUE(sio.calls().empty());
}

TEST_F(cCommTest, RatesOutsideTheTableReturn3AndOpenNothing)
{
    for (int baud : {43000, 56000}) {
        timer->setEnabled(true);
        EXPECT_EQ(comm.OpenComm(3, baud, 1, 2), cComm::BaudUnsupported) << baud;
        // A refused rate still overwrites CommParam: port, stop bits and parity take the new
        // values and Baud becomes -1, although sio_open is not reached.
        EXPECT_EQ(comm.CommParam().Port, 3);
        EXPECT_EQ(comm.CommParam().Baud, -1);
        EXPECT_EQ(comm.CommParam().StopBits, 4);
        EXPECT_EQ(comm.CommParam().Parity, 24);
        EXPECT_TRUE(timer->isEnabled()) << "the timer is left as it was";
    }
    EXPECT_EQ(sio.countOf("sio_open"), 0);
}

TEST_F(cCommTest, LibraryRefusalReturns1ClosesAgainAndLeavesPollingStopped)
{
    for (const char* call : {"sio_open", "sio_ioctl", "sio_flowctrl", "sio_DTR", "sio_RTS"}) {
        // A fresh fake for each call, so that only one of the five fails at a time and the
        // sio_close count starts at zero.
        FakeSio local(clock);
        local.addPort(2);
        local.failCall(call, 2, SIO_OPENFAIL);
        timer->setEnabled(true);
        EXPECT_EQ(comm.OpenComm(2, 9600, 0, 0), cComm::Refused) << call;
        EXPECT_FALSE(comm.PortOpen()) << call;
        EXPECT_FALSE(local.isOpen(2)) << call;
        EXPECT_EQ(local.countOf("sio_close", 2), 1) << call;
        EXPECT_FALSE(timer->isEnabled()) << call;
    }
}

TEST_F(cCommTest, GetComPortListClosesEveryProbedPort)
{
    QVector<qint32> list;
    EXPECT_EQ(comm.GetComPortList(list), 2);
    // Found ports are packed at the front, the list keeps its length of 100, and the return value
    // says how many entries count.
    ASSERT_EQ(list.size(), 100);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 3);
    EXPECT_EQ(list[2], 0);
    for (int n = 1; n <= 100; ++n)
        EXPECT_EQ(sio.countOf("sio_close", n), 1) << n;
    EXPECT_FALSE(sio.isOpen(1));
    EXPECT_FALSE(sio.isOpen(3));
}

TEST_F(cCommTest, SendDataWidensTheWriteTimeoutForTheFrameAndRestoresIt)
{
    // Both 9600 and 115200 get 512, so a faster rate does not shorten the timeout, while 300 bit/s
    // stretches it to 1707.
    for (const auto& [baud, timeout] :
         std::vector<std::pair<int, int>>{{9600, 512}, {300, 1707}, {115200, 512}}) {
        comm.CloseComm();
        ASSERT_EQ(comm.OpenComm(1, baud, 0, 0), cComm::Opened);
        sio.clearCalls();
        QSignalSpy sent(&comm, &cComm::OnSend);
        // The length is given because the frame holds zero bytes; without it QByteArray would stop
        // after 01 03.
        const QByteArray frame("\x01\x03\x00\x28\x00\x01\x04\x02", 8);
        comm.SendData(frame);
        const auto sets = sio.callsNamed("sio_SetWriteTimeouts");
        ASSERT_EQ(sets.size(), 2u);
        EXPECT_EQ(sets[0].args[1], timeout) << baud;
        EXPECT_EQ(sets[1].args[1], 100) << baud;
        ASSERT_EQ(sio.callsNamed("sio_write").size(), 1u);
        EXPECT_EQ(sio.callsNamed("sio_write")[0].data, frame);
        ASSERT_EQ(sent.count(), 1);
        EXPECT_EQ(sent[0][0].toByteArray(), frame);
    }
}

TEST_F(cCommTest, ReplyOverTwoPollsRaisesOneOnCommOnTheThirdTickAfterTheLastBytes)
{
    openAt9600();
    QSignalSpy onComm(&comm, &cComm::OnComm);
    sio.deliver(1, 10, QByteArray("\x01\x03\x02\x00", 4));
    sio.deliver(1, 60, QByteArray("\xFD\x00\x00\x00", 4));
    clock.advance(100); // polls at 50 and 100 take the two pieces
    EXPECT_EQ(comm.DataLen(), 8);
    clock.advance(100); // 150, 200: 100 ms of silence is not yet more than 100 ms
    EXPECT_EQ(onComm.count(), 0);
    clock.advance(50); // 250: third tick after the one at 100
    EXPECT_EQ(onComm.count(), 1);
    clock.advance(500);
    EXPECT_EQ(onComm.count(), 1);
    EXPECT_EQ(comm.DataLen(), 8);
}

TEST_F(cCommTest, SilenceRuleHoldsAcrossTheTickCounterWrap)
{
    // The tick counter starts 120 ms short of its 32-bit maximum. The bytes are taken at start +
    // 100; at start + 250 the counter has wrapped to 129, and 129 minus 0xFFFFFFEB is 150 in
    // unsigned 32-bit arithmetic, so the silence still counts as more than 100 ms.
    VirtualClock wrapping(0xFFFFFFFFu - 120);
    FakeSio local(wrapping);
    local.addPort(1);
    auto t = wrapping.createTimer();
    cComm c(wrapping);
    c.InitObject(t.get());
    ASSERT_EQ(c.OpenComm(1, 9600, 0, 0), cComm::Opened);
    QSignalSpy onComm(&c, &cComm::OnComm);
    local.deliver(1, 90, QByteArray("\x01\x02\x03", 3));
    wrapping.advance(100); // bytes taken at tick 100, just before the counter wraps
    wrapping.advance(100);
    EXPECT_EQ(onComm.count(), 0);
    wrapping.advance(50);
    EXPECT_EQ(onComm.count(), 1);
}

TEST_F(cCommTest, CloseWhileAFrameArrivesStillRaisesOnCommOnce)
{
    openAt9600();
    QSignalSpy onComm(&comm, &cComm::OnComm);
    sio.deliver(1, 10, QByteArray("\x01\x03\x02", 3));
    clock.advance(50);
    comm.CloseComm();
    EXPECT_TRUE(timer->isEnabled()) << "closing leaves the poll running";
    clock.advance(300);
    EXPECT_EQ(onComm.count(), 1);
    EXPECT_EQ(comm.GetData(), QByteArray("\x01\x03\x02", 3));
}

TEST_F(cCommTest, GetDataWithNothingReceivedReturnsOneElement)
{
    const QByteArray data = comm.GetData();
    ASSERT_EQ(data.size(), 1);
    // The single zero is a filler: only DataLen tells an empty buffer from one received zero byte.
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(comm.DataLen(), 0);
}

TEST_F(cCommTest, GetDataEmptiesTheBufferAndThenKeepsItsFirstCell)
{
    openAt9600();
    sio.deliver(1, 10, QByteArray("\x07\x08", 2));
    clock.advance(300);
    EXPECT_EQ(comm.GetData(), QByteArray("\x07\x08", 2));
    EXPECT_EQ(comm.DataLen(), 0);
    // Taking the data resets the length but not the cells, so the one-element answer for an empty
    // buffer now shows the old 07.
    EXPECT_EQ(comm.GetData(), QByteArray("\x07", 1));
}

TEST_F(cCommTest, DataBufferDropsWhatNoLongerFits)
{
    openAt9600();
    const QByteArray chunk(1024, '\x5A');
    // One chunk arrives before each poll; 25 of them are 25600 bytes, which must fill the buffer
    // already for the 0x11 chunk at 1300 to be dropped whole.
    for (int i = 0; i < 25; ++i)
        sio.deliver(1, 10 + 50 * i, chunk);
    sio.deliver(1, 1300, QByteArray(1024, '\x11'));
    clock.advance(1400);
    EXPECT_EQ(comm.DataLen(), cComm::kDataBuffSize);
    const QByteArray data = comm.GetData();
    ASSERT_EQ(data.size(), cComm::kDataBuffSize);
    EXPECT_EQ(data.count('\x11'), 0) << "the newest bytes are the ones dropped";
}

TEST_F(cCommTest, ReadErrorOnAnOpenPortIsReportedOnce)
{
    openAt9600();
    QSignalSpy lost(&comm, &cComm::OnLost);
    sio.failCall("sio_read", 1, SIO_IOERROR);
    clock.advance(500);
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost[0][0].toInt(), SIO_IOERROR);
}

} // namespace
