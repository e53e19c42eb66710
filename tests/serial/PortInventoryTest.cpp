/*
 * Checks how serial ports are listed, recognised and diagnosed, using a fake device tree instead
 * of real hardware. Adapters are plugged into the tree, ComPortMap turns COM numbers into device
 * paths, PortInventory fills a PortInfo for each port, and PortDiagnosis looks for holders, slow
 * latency timers and missing access. The text functions then turn ports and problems into lines,
 * which are compared word for word where the wording matters. Tree, map and inventory share the
 * same directories, so plugging an adapter shows up in the next scan.
 */
#include "serial/PortInventory.h"
#include "serial/ComPortMap.h"
#include "serial/PortDiagnosis.h"
#include "tests/support/FakePortTree.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Two adapters of one make: the default map gives them COM1 and COM2.
class PortInventoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.ok());
        // The two adapters point at different real device nodes. A process that holds /dev/null
        // therefore holds the first adapter only, and one that holds /dev/zero the second only.
        first.target = QStringLiteral("/dev/null");
        second.target = QStringLiteral("/dev/zero");
        first.serialNumber = QStringLiteral("A1B2C3");
        second.tty = QStringLiteral("ttyUSB1");
        second.serialNumber = QStringLiteral("D4E5F6");
        second.usbPath = QStringLiteral("1-3.1");
    }

    // Must stay ahead of the map and the inventory, whose initialisers take their directories from
    // it.
    FakePortTree tree;
    FakePortTree::Adapter first;
    FakePortTree::Adapter second;
    ComPortMap map{tree.overrideDir(), tree.dev()};
    PortInventory inventory{map, tree.roots()};
};

TEST_F(PortInventoryTest, EveryPortNamesItsAdapter)
{
    const QString byId = tree.plug(first);
    tree.plug(second);

    const QList<PortInfo> ports = inventory.scan();
    ASSERT_EQ(ports.size(), 2);
    const PortInfo& p = ports[0];
    EXPECT_EQ(p.com, 1);
    EXPECT_EQ(p.device, tree.dev() + "/ttyUSB0");
    EXPECT_EQ(p.tty, "ttyUSB0");
    EXPECT_EQ(p.vendorId, 0x0403);
    EXPECT_EQ(p.productId, 0x6001);
    EXPECT_EQ(p.manufacturer, "FTDI");
    EXPECT_EQ(p.product, "FT232R USB UART");
    EXPECT_EQ(p.serialNumber, "A1B2C3");
    EXPECT_EQ(p.usbPath, "1-2");
    EXPECT_EQ(p.driver, "ftdi_sio");
    EXPECT_EQ(p.byIdNames, QStringList{byId});
    // USB path 1-2 shows up in the by-path name as "usb-0:2", followed by interface 1.0 and port
    // 0.
    EXPECT_TRUE(p.byPathName.endsWith("usb-0:2:1.0-port0")) << p.byPathName.toStdString();
    EXPECT_TRUE(p.mayOpen);
    EXPECT_EQ(ports[1].com, 2);
    EXPECT_EQ(ports[1].serialNumber, "D4E5F6");
    EXPECT_EQ(ports[1].usbPath, "1-3.1");

    // The ids are printed as four hex digits with leading zeros, so 0x0403 becomes 0403.
    EXPECT_EQ(portLine(p), "COM1 " + tree.dev() +
                               "/ttyUSB0 0403:6001 FTDI FT232R USB UART S/N A1B2C3 "
                               "by-id usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0 "
                               "by-path pci-0000:00:14.0-usb-0:2:1.0-port0 may open");
    const QStringList tip = portToolTip(p).split('\n');
    EXPECT_TRUE(tip.contains("VID:PID 0403:6001"));
    EXPECT_TRUE(tip.contains("S/N A1B2C3"));
    EXPECT_TRUE(tip.contains(byId));
}

TEST_F(PortInventoryTest, PortWithoutUsbParentHasDeviceOnly)
{
    // A real device with no USB parent keeps its path but gets no identity, so it could not be
    // recognised after a loss.
    const PortInfo p = inventory.identifyDevice(QStringLiteral("/dev/null"));
    EXPECT_EQ(p.device, "/dev/null");
    EXPECT_FALSE(p.isUsb());
    EXPECT_FALSE(p.recognisable());
    EXPECT_TRUE(p.byIdNames.isEmpty());
    // Nothing is plugged in at COM7, and the answer is a PortInfo with an empty device.
    EXPECT_TRUE(inventory.identify(7).device.isEmpty());
}

TEST_F(PortInventoryTest, LinksAreFollowedToTheKernelName)
{
    const QString byId = tree.plug(first);
    // Resolving the link has to stop at ttyUSB0 and not go on to that adapter's target, /dev/null,
    // or the USB details could not be found.
    EXPECT_EQ(inventory.ttyName(byId), "ttyUSB0");
    const PortInfo p = inventory.identifyDevice(byId);
    EXPECT_EQ(p.serialNumber, "A1B2C3");
}

// Vendor and product must match first. If the lost adapter had a serial number, that decides and
// the USB port is ignored; if neither has one, the USB port decides.
TEST(PortInfoTest, SameAdapterBySerialElseByUsbPortNeverByNothing)
{
    auto port = [](QString serial, QString usbPath, quint16 pid = 0x6001) {
        PortInfo p;
        p.vendorId = 0x0403;
        p.productId = pid;
        p.serialNumber = std::move(serial);
        p.usbPath = std::move(usbPath);
        return p;
    };
    struct Case {
        const char* name;
        PortInfo lost;
        PortInfo candidate;
        bool same;
    };
    // The last two rows guard against false matches: a candidate with a serial number is not the
    // lost adapter that had none, even in the same USB port, and two ports with nothing to compare
    // are not the same.
    const Case cases[] = {
        {"same serial, other USB port", port("A1", "1-2"), port("A1", "1-3"), true},
        {"other serial, same USB port", port("A1", "1-2"), port("B2", "1-2"), false},
        {"same serial, other product", port("A1", "1-2"), port("A1", "1-2", 0x6015), false},
        {"no serial, same USB port", port("", "1-2"), port("", "1-2"), true},
        {"no serial, other USB port", port("", "1-2"), port("", "1-3"), false},
        {"no serial lost, one with serial in its port", port("", "1-2"), port("A1", "1-2"), false},
        {"nothing to recognise", port("", ""), port("", ""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lost.sameAdapter(c.candidate), c.same) << c.name;
}

TEST_F(PortInventoryTest, MovedNumberWinsAndHidesItsDeviceElsewhere)
{
    tree.plug(second); // ttyUSB1: COM2 by default
    // COM1 would by default be ttyUSB0, which is not plugged in. After the move COM1 is ttyUSB1,
    // and COM2 loses its default device so that one adapter is not listed under two numbers.
    map.moveTo(1, tree.dev() + "/ttyUSB1");
    EXPECT_EQ(map.devicePath(1), tree.dev() + "/ttyUSB1");
    EXPECT_TRUE(map.devicePath(2).isEmpty());
    const QList<PortInfo> ports = inventory.scan();
    ASSERT_EQ(ports.size(), 1);
    EXPECT_EQ(ports[0].com, 1);
    EXPECT_EQ(ports[0].serialNumber, "D4E5F6");
    map.clearMoves();
    EXPECT_EQ(map.devicePath(2), tree.dev() + "/ttyUSB1");
}

TEST_F(PortInventoryTest, HoldersAreNamedAfterWhatTheyAre)
{
    tree.plug(first);
    const QString device = tree.dev() + "/ttyUSB0";
    // The first three processes hold /dev/null, the first adapter's target, and count as its
    // holders. Process 4400 holds /dev/zero and must be left out.
    tree.addProcess(4100, "ModemManager", "/dev/null");
    tree.addProcess(4200, "brltty", "/dev/null");
    tree.addProcess(4300, "minicom", "/dev/null");
    tree.addProcess(4400, "bash", "/dev/zero");
    const PortDiagnosis diagnosis(tree.roots());

    const QList<PortProblem> found = diagnosis.holders(device);
    ASSERT_EQ(found.size(), 3);
    // The kind follows from the command name: ModemManager and brltty have kinds of their own,
    // with their own advice, while minicom is plainly Busy.
    const std::pair<qint64, PortProblem::Kind> expected[] = {{4100, PortProblem::Kind::ModemManager},
                                                             {4200, PortProblem::Kind::Braille},
                                                             {4300, PortProblem::Kind::Busy}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(found[i].pid, expected[i].first);
        EXPECT_EQ(found[i].kind, expected[i].second) << expected[i].first;
    }
    const PortInfo port = inventory.identify(1);
    EXPECT_EQ(problemLine(port, found[2]), "COM1 (" + device + "): busy, held by process 4300 minicom");
    EXPECT_EQ(monitorText(port, found[2]), "串口 COM1 (" + device + ") 被其他程序占用: 进程 4300 minicom");
    EXPECT_TRUE(problemLine(port, found[0]).contains("systemctl disable --now ModemManager"));
    EXPECT_TRUE(monitorText(port, found[1]).contains("sudo apt remove brltty"));
}

TEST_F(PortInventoryTest, LatencyTimerAboveOneMillisecondIsReportedWithItsFix)
{
    // One value above the limit and one exactly on it: 16 ms is reported, 1 ms is not.
    first.latencyMs = 16;
    second.latencyMs = 1;
    tree.plug(first);
    tree.plug(second);
    const PortDiagnosis diagnosis(tree.roots());

    const auto slow = diagnosis.latency(inventory.identify(1));
    ASSERT_TRUE(slow.has_value());
    EXPECT_EQ(slow->latencyMs, 16);
    EXPECT_EQ(problemLine(inventory.identify(1), *slow),
              "COM1 (" + tree.dev() +
                  "/ttyUSB0): FTDI latency timer 16 ms, each reply may arrive up to 16 ms late; lower it: "
                  "echo 1 | sudo tee /sys/bus/usb-serial/devices/ttyUSB0/latency_timer");
    EXPECT_FALSE(diagnosis.latency(inventory.identify(2)).has_value());
}

TEST_F(PortInventoryTest, NoAccessIsAPermissionProblem)
{
    tree.plug(first);
    PortInfo port = inventory.identify(1);
    const PortDiagnosis diagnosis(tree.roots());
    EXPECT_FALSE(diagnosis.permission(port).has_value());
    // Only this flag changes between the two checks, so the problem found below rests on mayOpen
    // and not on the rights of the user running the test.
    port.mayOpen = false;
    const QList<PortProblem> found = diagnosis.diagnose(port);
    // The permission problem stands alone, with no holder or latency problem beside it.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].kind, PortProblem::Kind::Permission);
    EXPECT_EQ(monitorText(port, found[0]),
              "无权打开串口 " + port.device + ": 请把当前用户加入串口用户组 (如 dialout) 后重新登录");
    EXPECT_TRUE(problemLine(port, found[0]).contains("usermod -aG dialout"));
}

// What kt70ctl prints: a line per port, its problems indented below it, held ports found in one pass.
TEST_F(PortInventoryTest, ReportListsEachPortWithItsProblems)
{
    first.latencyMs = 16;
    tree.plug(first);
    tree.plug(second);
    tree.addProcess(4300, "minicom", "/dev/zero"); // holds ttyUSB1
    const QList<PortInfo> ports = inventory.scan();
    const QStringList report = portReport(ports, PortDiagnosis(tree.roots()));
    // Two port lines with one problem each make four. The size is asserted first because the lines
    // below are read by index.
    ASSERT_EQ(report.size(), 4) << report.join('\n').toStdString();
    EXPECT_EQ(report[0], portLine(ports[0]));
    EXPECT_TRUE(report[1].startsWith("  COM1 (" + tree.dev() + "/ttyUSB0): FTDI latency timer 16 ms"));
    EXPECT_EQ(report[2], portLine(ports[1]));
    EXPECT_EQ(report[3], "  COM2 (" + tree.dev() + "/ttyUSB1): busy, held by process 4300 minicom");
}

} // namespace
