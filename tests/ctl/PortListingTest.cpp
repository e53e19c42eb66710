// kt70ctl ports on a device tree of its own: the inventory's adapters and the diagnosis's problems as
// the table and the JSON show them.
#include "ctl/PortListing.h"

#include "serial/ComPortMap.h"
#include "serial/PortDiagnosis.h"
#include "serial/PortInventory.h"
#include "tests/support/FakePortTree.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Plugs an FTDI and a CH340 adapter into a fake port tree, then scans and diagnoses it, so that
// each test starts from the same two ports with one problem apiece: a slow latency timer on COM1
// and a foreign process on COM2.
class PortListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so nothing indexes into ports
        // that were not found.
        ASSERT_TRUE(tree.ok());
        // The two adapters need different targets: the process added below holds /dev/zero, which
        // must make the CH340 busy and leave the FTDI port free.
        ftdi.target = QStringLiteral("/dev/null");
        ftdi.serialNumber = QStringLiteral("A1B2C3");
        // This value is what the diagnosis reports as "FTDI latency timer 16 ms", the one problem
        // expected for COM1.
        ftdi.latencyMs = 16;
        // The FTDI adapter keeps the fake's default tty, ids and USB path, which the tests expect
        // as ttyUSB0, 0403:6001 and 1-2. The second adapter sets its own, so the two do not
        // collide.
        ch340.tty = QStringLiteral("ttyUSB1");
        ch340.target = QStringLiteral("/dev/zero");
        ch340.vendorId = 0x1a86;
        ch340.productId = 0x7523;
        ch340.manufacturer = QString();
        ch340.product = QStringLiteral("USB Serial");
        ch340.usbPath = QStringLiteral("1-3");
        ch340.driver = QStringLiteral("ch341");
        // The by-id name is kept because the tests expect it unchanged in the table and in the
        // JSON.
        byId = tree.plug(ftdi);
        tree.plug(ch340);
        tree.addProcess(4300, QStringLiteral("minicom"), QStringLiteral("/dev/zero"));
        // The scan has to follow the plugging and addProcess(), and diagnose() needs the scan's
        // result.
        ports = PortInventory(map, tree.roots()).scan();
        problems = PortDiagnosis(tree.roots()).diagnose(ports);
    }

    FakePortTree tree;
    FakePortTree::Adapter ftdi;
    FakePortTree::Adapter ch340;
    // Must stay declared after tree: members are initialised in declaration order, and this
    // initialiser already calls tree.
    ComPortMap map{tree.overrideDir(), tree.dev()};
    QString byId;
    QList<PortInfo> ports;
    QList<QList<PortProblem>> problems;
};

TEST_F(PortListingTest, TableNamesEachAdapterThenWhatKeepsAPortFromWorking)
{
    const QStringList lines = PortListing::table(ports, problems).split(QLatin1Char('\n'));
    // Header, two ports, a blank line and two problems make six lines; the checks below index up
    // to lines[5], so a shorter table must stop the test here.
    ASSERT_GE(lines.size(), 6) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("PORT"))) << lines[0].toStdString();
    // Skipping empty parts makes the comparison independent of column widths. The product "FT232R
    // USB UART" falls into three words this way, hence its three entries in the expected list.
    const QStringList com1 = lines[1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList expected1{QStringLiteral("COM1"),
                                tree.dev() + QStringLiteral("/ttyUSB0"),
                                QStringLiteral("0403:6001"),
                                QStringLiteral("FTDI"),
                                QStringLiteral("FT232R"),
                                QStringLiteral("USB"),
                                QStringLiteral("UART"),
                                QStringLiteral("A1B2C3"),
                                byId,
                                ports[0].byPathName,
                                QStringLiteral("yes")};
    EXPECT_EQ(com1, expected1) << lines[1].toStdString();
    // Two identical makes would differ in the USB port: an adapter without a serial shows its by-path.
    EXPECT_TRUE(lines[2].contains(QRegularExpression(QStringLiteral("1a86:7523  USB Serial +- "))))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains(ports[1].byPathName)) << lines[2].toStdString();
    // An empty line parts the table of ports from the list of problems.
    EXPECT_EQ(lines[3], QString());
    EXPECT_TRUE(lines[4].contains(QLatin1String("FTDI latency timer 16 ms"))) << lines[4].toStdString();
    EXPECT_TRUE(lines[4].contains(QLatin1String("latency_timer"))) << lines[4].toStdString();
    EXPECT_EQ(lines[5],
              QStringLiteral("COM2 (%1/ttyUSB1): busy, held by process 4300 minicom").arg(tree.dev()));
}

TEST_F(PortListingTest, JsonCarriesTheSameFacts)
{
    const QJsonArray list = PortListing::json(ports, problems);
    ASSERT_EQ(list.size(), 2);
    const QJsonObject com1 = list[0].toObject();
    EXPECT_EQ(com1.value("com").toInt(), 1);
    EXPECT_EQ(com1.value("vid_pid").toString(), QStringLiteral("0403:6001"));
    EXPECT_EQ(com1.value("maker").toString(), QStringLiteral("FTDI"));
    EXPECT_EQ(com1.value("serial").toString(), QStringLiteral("A1B2C3"));
    EXPECT_EQ(com1.value("by_id").toString(), byId);
    EXPECT_EQ(com1.value("usb_path").toString(), QStringLiteral("1-2"));
    EXPECT_TRUE(com1.value("may_open").toBool());
    ASSERT_EQ(com1.value("problems").toArray().size(), 1);
    const QJsonObject com2 = list[1].toObject();
    // Without a serial number the key reads as an empty string, where the table shows a dash.
    EXPECT_EQ(com2.value("serial").toString(), QString());
    ASSERT_EQ(com2.value("problems").toArray().size(), 1);
    // Only the end of the text is compared, which pins the process id and name but not the wording
    // before them.
    EXPECT_TRUE(com2.value("problems").toArray()[0].toString().endsWith(QLatin1String("4300 minicom")));
}

} // namespace
