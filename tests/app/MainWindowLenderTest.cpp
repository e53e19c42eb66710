// The main window lending its open port to a tool window that moves it to other settings: the window
// gets its port back as it had it, offscreen on the virtual clock and the fake serial library.
#include "app/MainWindowLender.h"
#include "device/Line.h"
#include "protocol/FrameCodec.h"
#include "serial/Sio.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/Frames.h"

namespace {

class MainWindowLending : public MainWindowFixture {
protected:
    void SetUp() override
    {
        sio.addPort(1);
        w = makeWindow();
        box("Slaveaddr")->setText("5");
        open(0, "9600");
        lender = std::make_unique<MainWindowLender>(*w, clock, "批量配置");
    }

    std::unique_ptr<MainWindowLender> lender;
};

TEST_F(MainWindowLending, ABorrowerThatReopensAtOtherSettingsLeavesThePortAsTheWindowHadIt)
{
    const int windowMode = sio.mode(1);
    QString why;
    Line* line = lender->borrow(&why);
    ASSERT_TRUE(line) << why.toStdString();
    EXPECT_EQ(line->settings().baud, 9600);
    EXPECT_EQ(line->settings().station, 5);

    // A module moved to 19200, even parity, station 7: the borrower follows it on the same port.
    PortSettings moved = line->settings();
    moved.baud = 19200;
    moved.parity = PortSettings::Parity::Even;
    moved.station = 7;
    line->close();
    ASSERT_TRUE(line->open(moved).ok());
    EXPECT_EQ(sio.baudRate(1), 19200);
    EXPECT_EQ(sio.mode(1), P_EVEN | BIT_8 | STOP_1);
    EXPECT_EQ(lender->settings().baud, 9600) << "what was lent, not where the borrower went";

    lender->giveBack();
    EXPECT_EQ(sio.baudRate(1), 9600);
    EXPECT_EQ(sio.mode(1), windowMode);
    EXPECT_FALSE(w->portLent());
    EXPECT_TRUE(sio.isOpen(1));
    EXPECT_TRUE(control(QStringLiteral("Command8"))->isEnabled());
    EXPECT_TRUE(w->monitorText().contains(QStringLiteral("批量配置已停止轮询: 串口交还主窗口")));
}

TEST_F(MainWindowLending, ABorrowerThatStaysAtTheLentSettingsLeavesThePortUntouched)
{
    QString why;
    Line* line = lender->borrow(&why);
    ASSERT_TRUE(line) << why.toStdString();
    const PortSettings lent = line->settings();
    line->close();
    ASSERT_TRUE(line->open(lent).ok());
    sio.clearCalls();
    lender->giveBack();
    EXPECT_EQ(sio.countOf(QStringLiteral("sio_ioctl"), 1), 0);
    EXPECT_FALSE(w->portLent());
}

// A tool window closed while its read of CH1 was still owed a reply; the module answers slowly (400 ms).
// The window's "读取CH2" pressed at once waits for the line to settle, CH1's late reply (25.3, 50 ms after
// the press) is dropped as late, and CH2 shows its own 24.8. Without the wait the late reply lands in
// CH2's reply window: here it joins CH2's own reply and CH2 shows a failed check; alone, it would be
// taken for CH2's value.
TEST_F(MainWindowLending, ABorrowerGoneWhileOwedAReplyLeavesTheWindowWaitingForTheLine)
{
    QString why;
    ASSERT_TRUE(lender->borrow(&why)) << why.toStdString();
    lender->giveBackWhileOwed();
    EXPECT_FALSE(w->portLent());

    sio.onWrite = [&](int port, const QByteArray& bytes) {
        if (bytes == framed("05 03 00 29 00 01"))
            sio.deliver(port, clock.now() + 400, framed("05 03 02 00 F8")); // CH2: 24.8, a slow module
    };
    sio.deliver(1, clock.now() + 50, framed("05 03 02 00 FD"));
    sio.clearCalls();
    click("Command9");
    EXPECT_EQ(sio.countOf(QStringLiteral("sio_write")), 0) << "held until the line has settled";
    clock.advance(500);
    EXPECT_EQ(sio.countOf(QStringLiteral("sio_write")), 0) << "the late frame restarts the quiet time";
    ASSERT_TRUE(clock.advanceUntil([&] { return sio.countOf(QStringLiteral("sio_write")) > 0; }, 3000, 10));
    clock.advance(2000);
    EXPECT_EQ(box("CH2")->text(), "24.8");
    EXPECT_TRUE(w->monitorText().contains(QStringLiteral("迟到的应答, 已丢弃: ") +
                                          GetHEXString(framed("05 03 02 00 FD"))));
}

// Given back with nothing owed, the window's next press goes out at once.
TEST_F(MainWindowLending, ABorrowerThatOwesNothingLeavesTheLineFree)
{
    QString why;
    ASSERT_TRUE(lender->borrow(&why)) << why.toStdString();
    lender->giveBack();
    sio.clearCalls();
    click("Command9");
    EXPECT_EQ(sio.countOf(QStringLiteral("sio_write")), 1);
}

} // namespace
