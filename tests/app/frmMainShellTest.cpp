#include "base/Timer.h"
#include "serial/cComm.h"
#include "tests/app/MainWindowFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace {

class frmMainShell : public MainWindowFixture {
protected:
    void SetUp() override
    {
        sio.addPort(1);
        sio.addPort(3);
        sio.addPort(12);
        w = makeWindow();
    }
};

TEST_F(frmMainShell, CaptionSizeAndInitialMonitor)
{
    EXPECT_EQ(w->windowTitle(), "KT70 热敏电阻变送器 调试软 WWW.VELTRONA.EXAMPLE V1.1");
    // The client area keeps its size in twips; the menu bar and the status line add their heights.
    const QWidget* client = control(QStringLiteral("frmMainClient"));
    EXPECT_EQ(w->width(), qRound(10245 * w->logicalDpiX() / 1440.0));
    EXPECT_EQ(client->width(), w->width());
    EXPECT_EQ(client->height(), qRound(7680 * w->logicalDpiY() / 1440.0));
    EXPECT_EQ(w->height(), w->findChild<QMenuBar*>()->height() + client->height() + statusLine()->height());
    EXPECT_EQ(client->y(), w->findChild<QMenuBar*>()->height());
    EXPECT_GT(w->findChild<QMenuBar*>()->height(), 0);
    EXPECT_GT(statusLine()->height(), 0);
    EXPECT_EQ(control("Label5")->parentWidget(), client);
    // A first start says which rate it chose after the monitor's four opening lines.
    EXPECT_EQ(w->monitorText(), "本软件不支持43000波特率\n自动查找功能只能接一个设备\n"
                                "传感器B值可随便设置正负温测量，\n温度精确到一位小数点\n"
                                "没有记住的波特率: 已选择模块常用的 9600\n");
    EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 14.25);
    EXPECT_FALSE(control("Command1")->isVisibleTo(w.get()));
}

TEST_F(frmMainShell, PortsAreListedAscendingAndAFirstStartSelectsFirstPortAnd9600)
{
    EXPECT_EQ(entries("ComboPort"), (QStringList{"COM1", "COM3", "COM12"}));
    EXPECT_EQ(combo("ComboPort")->currentIndex(), 0);
    EXPECT_EQ(combo("Combt")->currentText(), "9600") << "the module's usual rate, not the list's first";
    EXPECT_EQ(combo("StopBit")->currentIndex(), 0);
    EXPECT_EQ(combo("Parity")->currentIndex(), 0);
    EXPECT_EQ(entries("Combt"), (QStringList{"300", "600", "1200", "2400", "4800", "9600", "19200", "38400",
                                             "43000", "56000", "57600", "115200"}));
    EXPECT_FALSE(sio.isOpen(1));
    EXPECT_TRUE(messages.empty());
}

TEST_F(frmMainShell, OpeningCom3StoresItsPositionAndANewWindowSelectsItAgain)
{
    open(1, "19200");
    EXPECT_TRUE(sio.isOpen(3));
    EXPECT_EQ(sio.baudRate(3), 19200);
    EXPECT_EQ(settings->value("Config/ComPort").toString(), "1");
    EXPECT_EQ(settings->value("Config/Baudrate").toString(), "6");
    w.reset();
    w = makeWindow();
    EXPECT_EQ(combo("ComboPort")->currentText(), "COM3");
    EXPECT_EQ(combo("Combt")->currentText(), "19200");
}

TEST_F(frmMainShell, OpenAndCloseKeepTheButtonsInStepWithThePort)
{
    open(2);
    EXPECT_TRUE(sio.isOpen(12)) << "the entry COM12 opens port 12";
    EXPECT_FALSE(control("ComboPort")->isEnabled());
    EXPECT_FALSE(control("cmdOpenPort")->isEnabled());
    EXPECT_TRUE(control("cmdClosePort")->isEnabled());
    EXPECT_FALSE(control("Command1")->isEnabled());
    click("cmdClosePort");
    EXPECT_FALSE(sio.isOpen(12));
    EXPECT_TRUE(control("ComboPort")->isEnabled());
    EXPECT_TRUE(control("cmdOpenPort")->isEnabled());
    EXPECT_FALSE(control("cmdClosePort")->isEnabled());
    EXPECT_TRUE(control("Command1")->isEnabled());
}

TEST_F(frmMainShell, UnsupportedRateLeavesThePortClosedButStoresBothSelections)
{
    open(1, "56000");
    EXPECT_FALSE(w->comm().PortOpen());
    EXPECT_EQ(sio.countOf("sio_open", 3), 1) << "only the probe at load";
    EXPECT_TRUE(control("ComboPort")->isEnabled());
    EXPECT_TRUE(control("cmdOpenPort")->isEnabled());
    EXPECT_FALSE(control("cmdClosePort")->isEnabled());
    EXPECT_FALSE(control("Command1")->isEnabled());
    EXPECT_EQ(settings->value("Config/ComPort").toString(), "1");
    EXPECT_EQ(settings->value("Config/Baudrate").toString(), "9");
    EXPECT_TRUE(messages.empty());
}

TEST_F(frmMainShell, ClearLeavesOneBlank)
{
    w->AddMonitorLine("发送: \r\n01 03");
    click("Command23");
    EXPECT_EQ(w->monitorText(), " ");
}

TEST_F(frmMainShell, AddMonitorLineAppendsAndScrollsToTheEnd)
{
    click("Command23");
    w->AddMonitorLine("a");
    w->AddMonitorLine("b\r\nc");
    EXPECT_EQ(w->monitorText(), " a\nb\nc\n");
    const auto* monitor = w->findChild<QPlainTextEdit*>("txtMonitor");
    EXPECT_EQ(monitor->textCursor().position(), monitor->document()->characterCount() - 1);
}

TEST_F(frmMainShell, PollingTimerIsLentToThePortObjectAndTimer1Waits300ms)
{
    EXPECT_EQ(w->timer1().interval(), 300);
    EXPECT_FALSE(w->timer1().isEnabled());
    open(0);
    sio.deliver(1, clock.now() + 10, QByteArray("\x01\x02", 2));
    clock.advance(60);
    EXPECT_EQ(w->comm().DataLen(), 2) << "the port object polls on the window's timer";
}

TEST_F(frmMainShell, EveryControlHasAnAccessibleNameAndItsGivenNameAsDescription)
{
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (c->objectName().isEmpty() || c->accessibleDescription().isEmpty())
            continue;
        EXPECT_EQ(c->accessibleDescription(), c->objectName());
        const bool speaksCaption = qobject_cast<QPushButton*>(c) || qobject_cast<QGroupBox*>(c);
        if (!speaksCaption && !qobject_cast<QLabel*>(c)) {
            EXPECT_FALSE(c->accessibleName().isEmpty()) << qPrintable(c->objectName());
        }
    }
    EXPECT_EQ(control("Slaveaddr")->accessibleName(), "站地址");
    EXPECT_EQ(control("cmdOpenPort")->accessibleDescription(), "cmdOpenPort");
    EXPECT_EQ(control("CH1")->accessibleName(), "CH1 温度");
}

TEST_F(frmMainShell, UnloadClosesThePort)
{
    open(0);
    w->close();
    EXPECT_FALSE(sio.isOpen(1));
}

class frmMainSettings : public MainWindowFixture {};

TEST_F(frmMainSettings, RefusedDevicesAreNamedOnceAndEntriesDescribeTheirDevice)
{
    sio.addPort(2);
    refusedDevices = [] { return QStringList{"/dev/ttyUSB3"}; };
    describePort = [](int port) { return QString("/dev/tty-for-%1").arg(port); };
    w = makeWindow();
    EXPECT_EQ(w->monitorText().count("/dev/ttyUSB3"), 1);
    EXPECT_TRUE(w->monitorText().contains("dialout"));
    EXPECT_EQ(combo("ComboPort")->itemData(0, Qt::ToolTipRole).toString(), "/dev/tty-for-2");
}

TEST_F(frmMainSettings, StoredValuesThatAreNotWholeNumbersOrOutOfRangeCountAsNone)
{
    sio.addPort(1);
    sio.addPort(2);
    // Not a number counts as nothing stored (the first port); a position outside the list selects
    // no port, so that "打开" cannot open another one. A rate not stored is the module's 9600.
    const struct {
        const char* port;
        const char* baud;
        int portEntry;
    } cases[] = {{"x", "9600", 0}, {"1.5", "-1", 0}, {"7", "12", -1}, {"-1", "", -1}};
    for (const auto& [port, baud, portEntry] : cases) {
        {
            QSettings s(settingsPath(), QSettings::IniFormat);
            s.setValue("Config/ComPort", port);
            s.setValue("Config/Baudrate", baud);
        }
        w = makeWindow();
        EXPECT_EQ(combo("ComboPort")->currentIndex(), portEntry) << port;
        EXPECT_EQ(combo("Combt")->currentText(), "9600") << baud;
    }
    {
        QSettings s(settingsPath(), QSettings::IniFormat);
        s.setValue("Config/ComPort", " 1 ");
        s.setValue("Config/Baudrate", "11");
    }
    w = makeWindow();
    EXPECT_EQ(combo("ComboPort")->currentText(), "COM2");
    EXPECT_EQ(combo("Combt")->currentText(), "115200");
}

TEST_F(frmMainSettings, NoPortFoundSaysSoUnderWarning)
{
    w = makeWindow();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Information);
    EXPECT_EQ(messages[0].title, "警告");
    EXPECT_EQ(messages[0].text, "未发现串口!");
    EXPECT_EQ(combo("ComboPort")->count(), 0);
    click("cmdOpenPort");
    EXPECT_EQ(sio.countOf("sio_ioctl"), 0);
}

} // namespace
