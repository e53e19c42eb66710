/*
 * Checks how the window copes with an adapter that is unplugged and returns under another device
 * name, and with a port held by another process. A fake device tree supplies the names and USB
 * identity, a simulator supplies the line behind them, and the port watch joins the two to the
 * window. SetUp plugs in the adapter and installs the backend before it builds the window. The
 * tests then change the tree or start a holder process and follow the result in the monitor text.
 */
#include "app/frmMain.h"
#include "base/QtClock.h"
#include "serial/PortDiagnosis.h"
#include "serial/PortInventory.h"
#include "serial/PortWatch.h"
#include "serial/QSerialPortBackend.h"
#include "serial/Sio.h"
#include "serial/cComm.h"
#include "tests/support/FakePortTree.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimProcess.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 3000;

// The window with its port watch, on an adapter that is a simulator behind a fake /dev and /sys: the
// simulator links its pseudo-terminal as /dev/ttyUSBn of the tree, the tree gives it a USB identity.
class ReconnectEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.ok());
        adapter.serialNumber = QStringLiteral("A1B2C3");
        // The adapter is in place before the window exists, so COM1 has a device behind it from
        // the start.
        ASSERT_TRUE(plugSimulator(first, adapter)) << qPrintable(first.errorString());
        sio_setBackend(&backend);
        frmMain::Services services;
        services.settings = &settings;
        // Messages are swallowed, so no dialog can stop an unattended test.
        services.message = [](QMessageBox::Icon, const QString&, const QString&) {};
        services.portWatch = &watch;
        window = std::make_unique<frmMain>(clock, services);
    }
    void TearDown() override
    {
        // The window reaches the port through the installed backend, so it is destroyed before the
        // backend is taken away.
        window.reset();
        sio_setBackend(nullptr);
    }

    bool plugSimulator(SimProcess& sim, FakePortTree::Adapter& a)
    {
        // The simulator has to run first: its pseudo-terminal path is known only after the start,
        // and the adapter needs that path as its target before it is plugged in.
        if (!sim.start({"--link", tree.dev() + "/" + a.tty, "--no-drift"}))
            return false;
        // The adapter is passed by reference, so the target stays in the caller's object, which
        // the test later hands to unplug.
        a.target = sim.devicePath();
        tree.plug(a);
        return true;
    }

    bool readChannel1()
    {
        // The box is blanked first, so a 25.3 left from an earlier reading cannot pass for a new
        // answer.
        window->findChild<QLineEdit*>("CH1")->setText(" ");
        window->findChild<QPushButton*>("Command8")->click();
        return QTest::qWaitFor([&] { return window->findChild<QLineEdit*>("CH1")->text() == "25.3"; },
                               kWaitMs);
    }

    // Declaration order matters from here on: the backend is built from the tree, the inventory
    // from the backend's map, and the watch from the inventory. Destruction runs the other way
    // round, so each outlives what was built on it.
    FakePortTree tree;
    FakePortTree::Adapter adapter;
    SimProcess first;
    SimProcess second;
    QTemporaryDir dir;
    QSettings settings{dir.path() + "/kt70tool.ini", QSettings::IniFormat};
    QtClock clock;
    QSerialPortBackend backend{ComPortMap(tree.overrideDir(), tree.dev())};
    PortInventory inventory{backend.map(), tree.roots()};
    // The device and USB folders are the fake ones, but /proc is the real one, because the process
    // that holds a port in these tests is a real process.
    PortWatch watch{clock, inventory, PortDiagnosis({tree.dev(), tree.roots().sys, QStringLiteral("/proc")}),
                    [this](int com, const QString& device) { backend.moveTo(com, device); }};
    std::unique_ptr<frmMain> window;
};

TEST_F(ReconnectEndToEnd, UnpluggedAdapterBackUnderAnotherNameIsReopenedAndAnswers)
{
    window->findChild<QComboBox*>("ComboPort")->setCurrentText("COM1");
    window->findChild<QComboBox*>("Combt")->setCurrentText("9600");
    window->findChild<QPushButton*>("cmdOpenPort")->click();
    ASSERT_TRUE(window->comm().PortOpen());
    ASSERT_TRUE(readChannel1());

    // The simulator's end takes the line away, and unplug then removes the adapter from the tree,
    // so the watch finds the device gone and not just silent.
    ASSERT_TRUE(first.stop());
    tree.unplug(adapter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->monitorText().contains("等待同一适配器"); }, kWaitMs))
        << qPrintable(window->monitorText());
    EXPECT_TRUE(window->monitorText().contains("串口 COM1 已断开"));
    // While the watch waits for the adapter, the user can still open a port by hand.
    EXPECT_TRUE(window->findChild<QPushButton*>("cmdOpenPort")->isEnabled());

    // Only the device name changes, from ttyUSB0 to ttyUSB1; the serial number A1B2C3 stays, which
    // marks it as the same adapter.
    adapter.tty = QStringLiteral("ttyUSB1");
    ASSERT_TRUE(plugSimulator(second, adapter)) << qPrintable(second.errorString());
    // Nobody presses the open button here: the port has to come back by itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->comm().PortOpen(); }, kWaitMs));
    EXPECT_TRUE(window->monitorText().contains("串口 COM1 已重新连接 (FTDI FT232R USB UART, S/N A1B2C3, " +
                                               tree.dev() + "/ttyUSB1), 线路设置不变"))
        << qPrintable(window->monitorText());
    EXPECT_FALSE(window->findChild<QPushButton*>("cmdOpenPort")->isEnabled());
    EXPECT_TRUE(window->findChild<QPushButton*>("cmdClosePort")->isEnabled());
    // Command1 starts the port sweep, which must stay unavailable while a port is open, after a
    // reconnection too.
    EXPECT_FALSE(window->findChild<QPushButton*>("Command1")->isEnabled());
    EXPECT_EQ(window->comm().CommParam().Port, 1);
    EXPECT_EQ(sio_getbaud(1), 9600);
    EXPECT_TRUE(readChannel1());
}

// The window's own open of a port that another process holds: the monitor names that process.
TEST_F(ReconnectEndToEnd, PortHeldByAnotherProcessIsNamedInTheMonitor)
{
    QProcess holder;
    holder.start(QStringLiteral(KT70_PORTHOLDER_PATH), {first.devicePath()});
    // The holder's first output serves as the sign that it is running and has the port; a click
    // before that could find the port free.
    ASSERT_TRUE(holder.waitForReadyRead(kWaitMs));
    // The process ID is taken while the holder runs, since QProcess reports 0 once it has ended.
    const qint64 pid = holder.processId();
    window->findChild<QComboBox*>("ComboPort")->setCurrentText("COM1");
    window->findChild<QPushButton*>("cmdOpenPort")->click();
    // The text is copied straight after the click, with no wait, so the holder must be named
    // during the open attempt itself.
    const QString monitor = window->monitorText();
    holder.kill();
    holder.waitForFinished(kWaitMs);

    EXPECT_FALSE(window->comm().PortOpen());
    EXPECT_TRUE(window->findChild<QPushButton*>("cmdOpenPort")->isEnabled());
    const QString expected = QStringLiteral("串口 COM1 (%1/ttyUSB0) 被其他程序占用: 进程 %2 kt70_portholder")
                                 .arg(tree.dev())
                                 .arg(pid);
    EXPECT_TRUE(monitor.contains(expected)) << qPrintable(monitor);
}

// A port that another process holds when the window starts is listed with that process named, and
// opens once it is let go.
TEST_F(ReconnectEndToEnd, PortHeldAtStartIsListedWithItsHolderAndOpensOnceLetGo)
{
    // SetUp has already built a window on a free port; it is dropped so that the next one starts
    // with the port held.
    window.reset();
    QProcess holder;
    holder.start(QStringLiteral(KT70_PORTHOLDER_PATH), {first.devicePath()});
    ASSERT_TRUE(holder.waitForReadyRead(kWaitMs));
    const qint64 pid = holder.processId();
    const PortDiagnosis diagnosis({tree.dev(), tree.roots().sys, QStringLiteral("/proc")});
    frmMain::Services services;
    services.settings = &settings;
    services.message = [](QMessageBox::Icon, const QString&, const QString&) {};
    services.portWatch = &watch;
    // These two services are what SetUp leaves out: one lists the ports in use, the other turns a
    // COM number into the monitor lines that name its holder.
    services.busyPorts = [this] { return backend.busyPorts(); };
    services.portHolders = [&](int port) { return holderMonitorLines(inventory.identify(port), diagnosis); };
    window = std::make_unique<frmMain>(clock, services);

    auto* ports = window->findChild<QComboBox*>("ComboPort");
    EXPECT_NE(ports->findText("COM1"), -1) << "a held port stays in the list";
    const QString expected = QStringLiteral("串口 COM1 (%1/ttyUSB0) 被其他程序占用: 进程 %2 kt70_portholder")
                                 .arg(tree.dev())
                                 .arg(pid);
    // The count must be exactly one, so a repeated report at startup fails as well as a missing
    // one.
    EXPECT_EQ(window->monitorText().count(expected), 1) << qPrintable(window->monitorText());

    holder.kill();
    // The port is free only when the holder has really ended, so the test waits before it opens
    // it.
    holder.waitForFinished(kWaitMs);
    ports->setCurrentText("COM1");
    window->findChild<QComboBox*>("Combt")->setCurrentText("9600");
    window->findChild<QPushButton*>("cmdOpenPort")->click();
    ASSERT_TRUE(window->comm().PortOpen());
    EXPECT_TRUE(readChannel1());
}

} // namespace
