// The port list as adapters come and go and other programs hold ports: offscreen, on the virtual clock
// and the fake serial library.
#include "detect/AutoDetectSession.h"
#include "protocol/FrameCodec.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/Frames.h"

#include <algorithm>

namespace {

class frmMainPortList : public MainWindowFixture {
protected:
    void SetUp() override
    {
        for (int port : {1, 2})
            plugIn(port);
        presentPorts = [this] { return present; };
    }

    void plugIn(int port)
    {
        sio.addPort(port);
        present << port;
        std::sort(present.begin(), present.end());
    }

    QList<int> present;
};

TEST_F(frmMainPortList, APortHeldByAnotherProgramAtStartIsListedAndItsHolderNamedOnce)
{
    plugIn(3);
    sio.refuseOpen(3, SIO_BUSY);
    busyPorts = [] { return QList<int>{3}; };
    portHolders = [](int port) {
        return QStringList{QStringLiteral("串口 COM%1 被其他程序占用: 进程 4242 minicom").arg(port)};
    };
    w = makeWindow();
    EXPECT_EQ(entries("ComboPort"), (QStringList{"COM1", "COM2", "COM3"}));
    EXPECT_EQ(w->monitorText().count("串口 COM3 被其他程序占用: 进程 4242 minicom"), 1)
        << qPrintable(w->monitorText());

    // The list made again (an adapter came) names the holder no second time.
    plugIn(4);
    clock.advance(frmMain::kPortListPollMs);
    EXPECT_EQ(entries("ComboPort"), (QStringList{"COM1", "COM2", "COM3", "COM4"}));
    EXPECT_EQ(w->monitorText().count("进程 4242 minicom"), 1);
}

TEST_F(frmMainPortList, AdaptersThatComeAndGoAreListedAndTheSelectionStays)
{
    w = makeWindow();
    combo("ComboPort")->setCurrentText("COM2");
    plugIn(7);
    clock.advance(frmMain::kPortListPollMs);
    EXPECT_EQ(entries("ComboPort"), (QStringList{"COM1", "COM2", "COM7"}));
    EXPECT_EQ(combo("ComboPort")->currentText(), "COM2");

    present.removeAll(1);
    sio.refuseOpen(1, SIO_BADPORT);
    clock.advance(frmMain::kPortListPollMs);
    EXPECT_EQ(entries("ComboPort"), (QStringList{"COM2", "COM7"}));
    EXPECT_EQ(combo("ComboPort")->currentText(), "COM2");

    // While a port is open the list is locked and not made again.
    open(0);
    ASSERT_TRUE(sio.isOpen(2));
    plugIn(9);
    clock.advance(frmMain::kPortListPollMs);
    EXPECT_EQ(entries("ComboPort"), (QStringList{"COM2", "COM7"}));
    EXPECT_TRUE(messages.empty());
}

// A module on an adapter plugged in after start, found before the list's next look: "自动查找"
// selects its port, so that "打开" opens where the module is.
TEST_F(frmMainPortList, AutoDetectSelectsThePortOfAnAdapterPluggedInAfterStart)
{
    w = makeWindow();
    ASSERT_EQ(combo("ComboPort")->currentText(), "COM1");
    plugIn(5);
    const QByteArray reply = framed("00 03 0A 00 00 00 01 00 00 00 05 00 00");
    sio.onWrite = [&](int port, const QByteArray& bytes) {
        if (port == 5 && sio.baudRate(port) == 300 && bytes == AutoDetectSession::probeFrame())
            sio.deliver(port, clock.now() + 5, reply);
    };
    click("Command1");
    ASSERT_TRUE(clock.advanceUntil([&] { return control("Command1")->isEnabled(); }, 120000, 10));
    EXPECT_EQ(combo("ComboPort")->currentText(), "COM5") << qPrintable(w->monitorText());
    EXPECT_EQ(combo("Combt")->currentText(), "300");
    click("cmdOpenPort");
    EXPECT_TRUE(sio.isOpen(5));
    EXPECT_FALSE(sio.isOpen(1));
}

} // namespace
