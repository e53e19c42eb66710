// The main window lending its open port to a tool window that moves it to other settings: the window
// gets its port back as it had it, offscreen on the virtual clock and the fake serial library.
#include "app/MainWindowLender.h"
#include "device/Line.h"
#include "serial/Sio.h"
#include "tests/app/MainWindowFixture.h"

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

} // namespace
