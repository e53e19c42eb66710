#include "serial/PortWatch.h"
#include "serial/ComPortMap.h"
#include "serial/PortDiagnosis.h"
#include "serial/PortInventory.h"
#include "serial/QSerialPortBackend.h"
#include "serial/Sio.h"
#include "serial/cComm.h"
#include "tests/support/FakePortTree.h"
#include "tests/support/PtyPair.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/VirtualClock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QByteArray kRequest("\x01\x03\x00\x28\x00\x01\x04\x02", 8);

// The window's port on the real backend, its adapter a pseudo-terminal behind a fake /dev and /sys:
// the test unplugs it by closing the terminal and removing its tree entries, and plugs an adapter
// back on another pseudo-terminal under another name. The port's timers run on the virtual clock;
// only the backend's notice of the hang-up needs Qt's event loop.
class PortWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.ok());
        ASSERT_TRUE(first.ok());
        ASSERT_TRUE(second.ok());
        sio_setBackend(&backend);
        comm.InitObject(pollTimer.get());
        watch.attach(comm);
        // What the window does with a lost port.
        QObject::connect(&comm, &cComm::OnLost, [this] {
            comm.CloseComm();
            watch.lost();
        });
        QObject::connect(&watch, &PortWatch::monitorLine, [this](const QString& line) { lines << line; });
        adapter.serialNumber = QStringLiteral("A1B2C3");
        adapter.target = first.slavePath();
        tree.plug(adapter);
    }
    void TearDown() override
    {
        comm.CloseComm();
        sio_setBackend(nullptr);
    }

    void openAndUnplug()
    {
        const qint32 status = comm.OpenComm(1, 19200, 1, 0);
        watch.opened(status);
        ASSERT_EQ(status, cComm::Opened);
        first.closeMaster();
        tree.unplug(adapter);
        QSignalSpy lost(&comm, &cComm::OnLost);
        for (int i = 0; i < 100 && lost.isEmpty(); ++i) {
            QCoreApplication::processEvents();
            clock.advance(cComm::kPollInterval.count());
        }
        ASSERT_EQ(lost.count(), 1);
        ASSERT_FALSE(comm.PortOpen());
    }

    FakePortTree tree;
    PtyPair first;
    PtyPair second;
    FakePortTree::Adapter adapter;
    QSerialPortBackend backend{ComPortMap(tree.overrideDir(), tree.dev())};
    VirtualClock clock;
    std::unique_ptr<Timer> pollTimer = clock.createTimer();
    cComm comm{clock};
    PortInventory inventory{backend.map(), tree.roots()};
    // Fake /dev and /sys, the real /proc: holders are real processes.
    PortWatch watch{clock, inventory, PortDiagnosis({tree.dev(), tree.roots().sys, QStringLiteral("/proc")}),
                    [this](int com, const QString& device) { backend.moveTo(com, device); }};
    QStringList lines;
};

TEST_F(PortWatchTest, SameAdapterBackUnderAnotherNameIsReopenedWithTheSameSettings)
{
    openAndUnplug();
    ASSERT_TRUE(watch.waiting());
    EXPECT_TRUE(lines.last().startsWith("串口 COM1: 等待同一适配器 (FTDI FT232R USB UART, S/N A1B2C3"))
        << lines.last().toStdString();

    // ttyUSB0 is still taken by the kernel: the adapter comes back as ttyUSB1, in another USB port.
    FakePortTree::Adapter back = adapter;
    back.tty = QStringLiteral("ttyUSB1");
    back.usbPath = QStringLiteral("1-5");
    back.target = second.slavePath();
    const QString byId = tree.plug(back);
    QSignalSpy reopened(&watch, &PortWatch::reopened);
    clock.advance(AdapterWatcher::kRescanInterval.count());
    ASSERT_EQ(reopened.count(), 1);

    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(comm.CommParam().Port, 1);
    EXPECT_EQ(sio_getbaud(1), 19200);
    EXPECT_EQ(QFileInfo(backend.map().devicePath(1)).canonicalFilePath(),
              QFileInfo(second.slavePath()).canonicalFilePath());
    EXPECT_EQ(backend.map().devicePath(1), byId);
    EXPECT_TRUE(backend.map().devicePath(2).isEmpty()) << "the adapter must not be offered twice";
    EXPECT_EQ(lines.last(), "串口 COM1 已重新连接 (FTDI FT232R USB UART, S/N A1B2C3, " + tree.dev() +
                                "/ttyUSB1), 线路设置不变");
    comm.SendData(kRequest);
    EXPECT_EQ(second.read(kRequest.size(), 2000), kRequest);
}

TEST_F(PortWatchTest, DifferentAdapterIsNeverTakenForTheLostOne)
{
    openAndUnplug();
    FakePortTree::Adapter other = adapter;
    other.serialNumber = QStringLiteral("Z9Y8X7");
    other.target = second.slavePath();
    tree.plug(other); // same make, same name, same USB port
    QSignalSpy reopened(&watch, &PortWatch::reopened);
    clock.advance(20 * AdapterWatcher::kRescanInterval.count());
    EXPECT_EQ(reopened.count(), 0);
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_TRUE(watch.waiting());

    // Closing the port by hand ends the wait: the lost adapter coming back now changes nothing.
    watch.closed();
    tree.unplug(other);
    adapter.target = second.slavePath();
    tree.plug(adapter);
    clock.advance(5 * AdapterWatcher::kRescanInterval.count());
    EXPECT_EQ(reopened.count(), 0);
}

TEST_F(PortWatchTest, SlowLatencyTimerIsNamedWhenThePortOpens)
{
    tree.unplug(adapter);
    adapter.latencyMs = 16;
    tree.plug(adapter);
    watch.opened(comm.OpenComm(1, 9600, 0, 0));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("串口 COM1 (" + tree.dev() + "/ttyUSB0) 的 FTDI 延迟计时器为 16 ms"))
        << lines[0].toStdString();
}

// A process that this test starts holds the device; the port then fails to open and the monitor names
// that process.
TEST_F(PortWatchTest, BusyPortNamesTheProcessHoldingIt)
{
    QProcess holder;
    holder.start(QStringLiteral(KT70_PORTHOLDER_PATH), {first.slavePath()});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_EQ(holder.readLine().trimmed(), "ready");
    const qint64 pid = holder.processId();

    const qint32 status = comm.OpenComm(1, 9600, 0, 0);
    watch.opened(status);
    const QList<PortProblem> found = PortDiagnosis().holders(first.slavePath()); // the real /proc
    holder.kill();
    holder.waitForFinished(5000);

    EXPECT_EQ(status, cComm::Refused);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].pid, pid);
    EXPECT_EQ(found[0].command, "kt70_portholder");
    const QString expected = QStringLiteral("串口 COM1 (%1/ttyUSB0) 被其他程序占用: 进程 %2 kt70_portholder")
                                 .arg(tree.dev())
                                 .arg(pid);
    EXPECT_EQ(lines, QStringList{expected});
}

// A holder that /proc does not show (another user's process) still leaves its lock: the port is named
// busy without a process.
TEST_F(PortWatchTest, BusyPortWithAnUnseenHolderIsStillNamedBusy)
{
    QSerialPortBackend other{ComPortMap(tree.overrideDir(), tree.dev())};
    ASSERT_EQ(other.open(1), SIO_OK); // this process: not listed as a holder, but its lock is seen
    const qint32 status = comm.OpenComm(1, 9600, 0, 0);
    watch.opened(status);
    other.close(1);

    EXPECT_EQ(status, cComm::Refused);
    EXPECT_EQ(lines, QStringList{"串口 COM1 (" + tree.dev() + "/ttyUSB0) 被其他程序占用 (看不到是哪个进程)"});
    EXPECT_FALSE(PortDiagnosis::lockedElsewhere(first.slavePath())) << "the lock must be let go";
}

} // namespace
