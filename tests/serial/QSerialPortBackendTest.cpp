/*
 * Checks the real serial backend against a pseudo-terminal, from the COM number to the bytes on
 * the line. A link named com5 leads ComPortMap to the terminal's slave side; the sio_ calls and
 * cComm reach it through the backend installed in SetUp, while the test plays the device on the
 * master side. A second backend on the same directory acts as another program competing for the
 * port. Other tests cover the number map, the port descriptions and refused access.
 */
#include "serial/QSerialPortBackend.h"
#include "base/QtClock.h"
#include "serial/ComPortMap.h"
#include "serial/PortDescription.h"
#include "serial/Sio.h"
#include "serial/cComm.h"
#include "tests/support/PtyPair.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The length is given because the bytes include zeros: read as a C string, the request would end
// after two bytes.
const QByteArray kRequest("\x01\x03\x00\x28\x00\x01\x04\x02", 8);
const QByteArray kReply("\x01\x03\x02\x00\xFD\x78\x35", 7);

// A pseudo-terminal linked as COM5 in a private override directory, behind the real backend.
class QSerialPortBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::link(pty.slavePath(), dir.path() + "/com5"));
        backend = std::make_unique<QSerialPortBackend>(ComPortMap(dir.path()));
        sio_setBackend(backend.get());
    }
    // Runs before the members are destroyed, so the sio_ calls are not left pointing at a deleted
    // backend.
    void TearDown() override { sio_setBackend(nullptr); }

    PtyPair pty;
    QTemporaryDir dir;
    std::unique_ptr<QSerialPortBackend> backend;
};

TEST_F(QSerialPortBackendTest, OverrideLinkWinsAndUnknownNumbersHaveNoDevice)
{
    const ComPortMap map(dir.path());
    EXPECT_EQ(map.devicePath(5), pty.slavePath());
    // 0 and 101 lie just outside the numbers 1 to 100 that have a default device.
    EXPECT_TRUE(map.devicePath(0).isEmpty());
    EXPECT_TRUE(map.devicePath(101).isEmpty());
    EXPECT_EQ(sio_open(0), SIO_BADPORT);
}

TEST_F(QSerialPortBackendTest, DefaultMapKeepsUsbAdaptersInsideTheSweptRange)
{
#ifndef Q_OS_WIN
    // The cases are the ends of three blocks: 1 to 8 are ttyUSB, 9 to 16 ttyACM and 17 to 100
    // ttyS. Within a block the first number is subtracted, so COM100 is ttyS83.
    const std::pair<int, const char*> cases[] = {{1, "/dev/ttyUSB0"}, {8, "/dev/ttyUSB7"},
                                                 {9, "/dev/ttyACM0"}, {16, "/dev/ttyACM7"},
                                                 {17, "/dev/ttyS0"},  {100, "/dev/ttyS83"}};
    for (const auto& [com, device] : cases)
        EXPECT_EQ(ComPortMap::defaultDevice(com), device) << com;
#endif
    EXPECT_TRUE(ComPortMap::defaultDevice(101).isEmpty());
}

TEST_F(QSerialPortBackendTest, OverrideDirectoryFollowsTheEnvironment)
{
    // KT70_PORT_DIR is used as it stands, while XDG_CONFIG_HOME gets "/kt70tool/ports" added. Both
    // are unset again because the environment is shared by the whole test process.
    qputenv("KT70_PORT_DIR", "/somewhere/ports");
    EXPECT_EQ(ComPortMap::defaultOverrideDir(), "/somewhere/ports");
    qunsetenv("KT70_PORT_DIR");
    qputenv("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(ComPortMap::defaultOverrideDir(), "/cfg/kt70tool/ports");
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(QSerialPortBackendTest, PseudoTerminalOpensAt9600WithoutModemLines)
{
    QtClock clock;
    auto timer = clock.createTimer();
    cComm comm(clock);
    comm.InitObject(timer.get());
    ASSERT_EQ(comm.OpenComm(5, 9600, 0, 0), cComm::Opened);
    EXPECT_EQ(sio_getbaud(5), 9600);

    // The master side of a pseudo-terminal reports the line settings made on the slave, so this
    // shows what the open really set: 8 data bits and, with CSTOPB clear, one stop bit.
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.masterFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & CSTOPB, tcflag_t(0));
}

TEST_F(QSerialPortBackendTest, FrameGoesOutAndTheReplyComesBackAsOneOnComm)
{
    QtClock clock;
    auto timer = clock.createTimer();
    cComm comm(clock);
    comm.InitObject(timer.get());
    ASSERT_EQ(comm.OpenComm(5, 9600, 0, 0), cComm::Opened);

    comm.SendData(kRequest);
    EXPECT_EQ(pty.read(kRequest.size(), 2000), kRequest);

    QSignalSpy onComm(&comm, &cComm::OnComm);
    // The reply arrives as 3 bytes and, 20 ms later, the other 4. The pause must not split it into
    // two OnComm signals.
    pty.write(kReply.left(3));
    QTest::qWait(20);
    pty.write(kReply.mid(3));
    ASSERT_TRUE(onComm.wait(2000));
    EXPECT_EQ(comm.GetData(), kReply);
    // Leaves time for a wrong second signal to turn up before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(onComm.count(), 1);
}

TEST_F(QSerialPortBackendTest, PortHeldByAnotherOpenIsRefused)
{
    ASSERT_EQ(sio_open(5), SIO_OK);
    // Same directory, so its COM5 is the same device, already held by the first backend.
    QSerialPortBackend other{ComPortMap(dir.path())};
    EXPECT_NE(other.open(5), SIO_OK);
    EXPECT_EQ(sio_open(5), SIO_BUSY);
    EXPECT_EQ(sio_close(5), SIO_OK);
    EXPECT_EQ(other.open(5), SIO_OK);
    other.close(5);
}

// The window lists a port that another program held when it looked, instead of dropping it.
TEST_F(QSerialPortBackendTest, APortHeldElsewhereIsRememberedAsBusyUntilItOpens)
{
    QSerialPortBackend other{ComPortMap(dir.path())};
    ASSERT_EQ(other.open(5), SIO_OK);
    EXPECT_EQ(sio_open(5), SIO_BUSY);
    // A number that fails with SIO_BADPORT is not added to the busy list, which holds just COM5
    // below.
    EXPECT_EQ(sio_open(6), SIO_BADPORT);
    EXPECT_EQ(backend->busyPorts(), QList<int>{5});
    other.close(5);
    ASSERT_EQ(sio_open(5), SIO_OK);
    EXPECT_TRUE(backend->busyPorts().isEmpty());
    EXPECT_EQ(sio_open(5), SIO_BUSY) << "its own open port";
    EXPECT_TRUE(backend->busyPorts().isEmpty()) << "held by this tool is not held by another program";
    sio_close(5);
}

TEST_F(QSerialPortBackendTest, ReadsNeverBlockAndReportALostDevice)
{
    ASSERT_EQ(sio_open(5), SIO_OK);
    char buf[64];
    // No data gives 0 at once, which a caller can tell from the error that follows a lost device.
    EXPECT_EQ(sio_read(5, buf, sizeof buf), 0);
    // Closing the master acts as pulling the adapter out; the wait lets the hang-up reach the
    // backend.
    pty.closeMaster();
    QTest::qWait(100);
    EXPECT_EQ(sio_read(5, buf, sizeof buf), SIO_IOERROR);
    sio_close(5);
}

// Runs the open as a user without access to the device: as root in a child that gives up its rights,
// otherwise after taking the rights away from the device.
TEST_F(QSerialPortBackendTest, PermissionRefusalIsToldApartAndRemembered)
{
    // Mode bits do not stop root, so a chmod alone would not get the open refused.
    if (::geteuid() == 0) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The override directory must stay readable; the device itself is root's alone.
            ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
            ::chmod(QFile::encodeName(pty.slavePath()).constData(), 0600);
            // The group goes first, since after setuid the process may no longer change it.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            QSerialPortBackend unprivileged{ComPortMap(dir.path())};
            // The child reports through its exit code, as its test failures would not reach the
            // parent: 0 means refused and remembered, 1 means not, and 2 that the rights could not
            // be dropped. _exit also skips the cleanup inherited from the parent.
            const bool refused = unprivileged.open(5) == SIO_PERMISSION &&
                                 unprivileged.permissionRefusals() == QStringList{pty.slavePath()};
            ::_exit(refused ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(pty.slavePath()).constData(), 0), 0);
        EXPECT_EQ(sio_open(5), SIO_PERMISSION);
        EXPECT_EQ(backend->permissionRefusals(), QStringList{pty.slavePath()});
    }
}

TEST_F(QSerialPortBackendTest, DescriptionNamesTheDeviceAndItsStableName)
{
    // A private directory takes the place of the system's by-id links, so the stable name is known
    // in advance.
    QTemporaryDir byId;
    ASSERT_TRUE(QFile::link(pty.slavePath(), byId.path() + "/usb-Maker_Adapter_A1B2-if00-port0"));
    const QStringList lines = describeDevice(pty.slavePath(), byId.path()).split('\n');
    EXPECT_EQ(lines.first(), pty.slavePath());
    EXPECT_EQ(lines.last(), byId.path() + "/usb-Maker_Adapter_A1B2-if00-port0");
    EXPECT_EQ(describePort(ComPortMap(dir.path()), 5).split('\n').first(), pty.slavePath());
    EXPECT_TRUE(describePort(ComPortMap(dir.path()), 6).isEmpty());
}

TEST_F(QSerialPortBackendTest, CallsOnAClosedPortFail)
{
    char buf[4];
    int timeout = 0;
    // COM5 has a device here but was not opened, so each call, even close, must answer
    // SIO_NOTOPEN.
    EXPECT_EQ(sio_read(5, buf, 4), SIO_NOTOPEN);
    EXPECT_EQ(sio_write(5, buf, 4), SIO_NOTOPEN);
    EXPECT_EQ(sio_ioctl(5, 12, 3), SIO_NOTOPEN);
    EXPECT_EQ(sio_GetWriteTimeouts(5, timeout), SIO_NOTOPEN);
    EXPECT_EQ(sio_close(5), SIO_NOTOPEN);
}

} // namespace
