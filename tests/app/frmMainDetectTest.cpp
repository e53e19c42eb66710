/*
 * Drives the main window's Command1 sweep over simulated COM ports on a virtual clock, then checks
 * the monitor log, the port and baud selections and timer1. SetUp installs a write handler that
 * plays the module; a test can change modulePort or moduleBaud before its click because the
 * handler reads both at each write. Command1 being enabled again marks the end of a sweep.
 */
#include "base/Timer.h"
#include "detect/AutoDetectSession.h"
#include "protocol/FrameCodec.h"
#include "serial/cComm.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/Frames.h"

namespace {

// Ports COM1 and COM2; a module on COM2 that answers the probe at one baud rate.
class frmMainDetect : public MainWindowFixture {
protected:
    void SetUp() override
    {
        sio.addPort(1);
        sio.addPort(2);
        w = makeWindow();
        // Port, rate and bytes must all match, so a probe at another rate gets no reply and has to
        // time out.
        sio.onWrite = [this](int port, const QByteArray& bytes) {
            if (port == modulePort && sio.baudRate(port) == moduleBaud &&
                bytes == AutoDetectSession::probeFrame())
                sio.deliver(port, clock.now() + 5, reply);
        };
    }

    QStringList monitorLines() const { return w->monitorText().split('\n', Qt::SkipEmptyParts); }

    int modulePort = 2;
    int moduleBaud = 300;
    QByteArray reply = framed("00 03 0A 00 00 00 01 00 00 00 05 00 00");
};

TEST_F(frmMainDetect, FoundModuleIsLoggedAndSelected)
{
    box("just1")->setText("0.5");
    click("Command1");
    EXPECT_EQ(w->PendingCmd(), -1);
    EXPECT_FALSE(control("Command1")->isEnabled());
    EXPECT_EQ(box("just1")->text(), " ");
    EXPECT_EQ(combo("bt")->currentIndex(), 0);
    ASSERT_TRUE(clock.advanceUntil([&] { return control("Command1")->isEnabled(); }, 120000, 10));

    QStringList expected;
    // COM1 has no module, so its eleven rates each give a start line and a timeout line, 22 in
    // all. COM2 answers at its first rate and ends the sweep, which adds five more, 27 together.
    for (int baud : {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200}) {
        expected << QString("开始检测: COM-1, 波特率 = %1").arg(baud);
        expected << QString("完成检测: COM-1, 波特率 = %1, 通讯超时").arg(baud);
    }
    expected << "开始检测: COM-2, 波特率 = 300"
             << "收到: "
             << "    " + GetHEXString(reply) << "完成检测: COM-2, 波特率 = 300, 通讯正常"
             << "检测完成!";
    const QStringList lines = monitorLines();
    // Only the tail is compared, so earlier log lines do not matter. A shorter log would make the
    // start index below negative.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(lines.mid(lines.size() - expected.size()), expected);

    EXPECT_EQ(combo("ComboPort")->currentText(), "COM2");
    EXPECT_EQ(combo("Combt")->currentText(), "300");
    EXPECT_FALSE(w->comm().PortOpen());
    EXPECT_FALSE(sio.isOpen(2));
    EXPECT_TRUE(control("cmdOpenPort")->isEnabled());
    EXPECT_EQ(w->PendingCmd(), -1);
    EXPECT_FALSE(w->timer1().isEnabled());
    EXPECT_EQ(w->timer1().interval(), 300);
}

TEST_F(frmMainDetect, ModuleAt19200IsSelectedWithItsOwnRate)
{
    moduleBaud = 19200;
    click("Command1");
    ASSERT_TRUE(clock.advanceUntil([&] { return control("Command1")->isEnabled(); }, 120000, 10));
    EXPECT_EQ(combo("ComboPort")->currentText(), "COM2");
    EXPECT_EQ(combo("Combt")->currentText(), "19200");
    EXPECT_TRUE(monitorLines().contains("完成检测: COM-2, 波特率 = 19200, 通讯正常"));
}

TEST_F(frmMainDetect, NoModuleLeavesTheSelectionsAndTimer1At10ms)
{
    // Neither simulated port is number 0, so the handler never answers.
    modulePort = 0;
    combo("Combt")->setCurrentText("9600");
    click("Command1");
    ASSERT_TRUE(clock.advanceUntil([&] { return control("Command1")->isEnabled(); }, 300000, 10));
    EXPECT_EQ(monitorLines().last(), "检测完成!");
    EXPECT_EQ(combo("ComboPort")->currentText(), "COM1");
    EXPECT_EQ(combo("Combt")->currentText(), "9600");
    EXPECT_EQ(w->timer1().interval(), 10);
}

TEST_F(frmMainDetect, ARequestAfterTheSweepIsAnsweredAndDecoded)
{
    click("Command1");
    ASSERT_TRUE(clock.advanceUntil([&] { return control("Command1")->isEnabled(); }, 120000, 10));
    click("cmdOpenPort");
    ASSERT_TRUE(sio.isOpen(2));
    box("Slaveaddr")->setText("1");
    // Replaces the probe handler, which replies only to the probe frame. The data bytes 00 FD are
    // 253, shown in CH1 as 25.3.
    sio.onWrite = [this](int port, const QByteArray&) {
        sio.deliver(port, clock.now() + 30, framed("01 03 02 00 FD"));
    };
    click("Command8");
    clock.advance(3000);
    EXPECT_EQ(box("CH1")->text(), "25.3");
}

} // namespace
