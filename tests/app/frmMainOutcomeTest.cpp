/*
 * Drives the main window as a user does, through buttons, boxes and menu entries, and checks what
 * the outcome of a request leaves in the monitor, the reading boxes and the status line. Time is a
 * virtual clock and the serial library a fake, so replies, timeouts and the detection sweep move
 * on when a test advances the clock. The request tests begin with a scripted module on an open
 * port; the others build their own window. Stored settings outlive a window within one test, so
 * destroying `w` and calling makeWindow() again stands for a restart of the program.
 */
#include "base/Timer.h"
#include "chamber/window/ChamberWindow.h"
#include "detect/AutoDetectSession.h"
#include "protocol/FrameCodec.h"
#include "serial/cComm.h"
#include "session/RequestSession.h"
#include "tests/app/ScriptedModuleFixture.h"
#include "tests/support/Frames.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>

namespace {

// The window with a scripted module, the monitor cleared.
class frmMainOutcomes : public ScriptedModuleFixture {
protected:
    void SetUp() override
    {
        openWithModule();
        click("Command23");
    }

    // Empty lines are dropped, so indexes count lines with text. The first entry after a clear
    // keeps its leading space, which is why the expected texts begin with " 发送: " there and with
    // "发送: " further down.
    QStringList monitorLines() const { return w->monitorText().split('\n', Qt::SkipEmptyParts); }
    QString status() const { return statusLine()->currentMessage(); }
};

TEST_F(frmMainOutcomes, NoReplyIsSaidOnceInTheMonitorTheFieldAndTheStatusLine)
{
    // With no frames given the module stays silent, and the request runs into its timeout.
    request("Command8");
    EXPECT_EQ(monitorLines(), (QStringList{" 发送: ", GetHEXString(framed("01 03 00 28 00 01")),
                                           "无应答: 读取CH1 (地址 1, 9600)"}));
    EXPECT_EQ(box("CH1")->text(), " ");
    EXPECT_EQ(box("CH1")->toolTip(), "无应答: 读取CH1 (地址 1, 9600)");
    EXPECT_EQ(status(), "读取CH1 (地址 1, 9600): 无应答");
    // Another 5 s of virtual time must bring no second report; the count covers the whole monitor.
    clock.advance(5000);
    EXPECT_EQ(w->monitorText().count("无应答"), 1);

    // The register holds tenths: data bytes 00 FD are 253, shown as 25.3.
    request("Command8", {framed("01 03 02 00 FD")});
    EXPECT_EQ(box("CH1")->text(), "25.3");
    EXPECT_TRUE(box("CH1")->toolTip().isEmpty()) << "a valid reading clears the note";
    EXPECT_EQ(status(), "读取CH1: 已应答, 用时 200 ms");
}

TEST_F(frmMainOutcomes, ExceptionIsNamedInTheMonitorTheFieldAndTheStatusLine)
{
    // Modbus marks an exception by setting the top bit of the function code, so 83 answers a read
    // with 03; the byte after it, 02, is the exception code.
    request("Command9", {framed("01 83 02")});
    const QString line = "异常应答: 功能码 83, 异常码 02 (非法数据地址)";
    // mid(2) skips the label and the hex line of the request itself.
    EXPECT_EQ(monitorLines().mid(2), (QStringList{"接收: ", GetHEXString(framed("01 83 02")), line}));
    EXPECT_EQ(box("CH2")->toolTip(), line);
    EXPECT_EQ(status(), "读取CH2: 异常应答, 异常码 02 非法数据地址");
}

TEST_F(frmMainOutcomes, WriteResultsAreComparedWithTheRequest)
{
    box("just1")->setText("1.5");
    // 1.5 goes out as 15 tenths, 00 0F. Function 06 is confirmed by an echo of the request, so an
    // equal frame means the write took place.
    request("Command3", {framed("01 06 01 F4 00 0F")});
    EXPECT_EQ(monitorLines().last(), "写入成功: 设置CH1偏移值");
    EXPECT_EQ(status(), "设置CH1偏移值: 写入成功, 用时 200 ms");

    // The echo is well formed but carries 14 instead of 15, which must count as a failed write
    // although the module did answer.
    request("Command3", {framed("01 06 01 F4 00 0E")});
    EXPECT_EQ(monitorLines().last(), "写入失败: 设置CH1偏移值: 回显与请求不同");

    box("just1")->setText("20");
    request("Command3", {framed("01 86 03")});
    EXPECT_EQ(monitorLines().last(), "写入失败: 设置CH1偏移值: 模块拒绝 (异常码 03 非法数据值)");
}

TEST_F(frmMainOutcomes, AConfirmedStationAddressGoesIntoTheAddressBox)
{
    box("fhGPRSaddr")->setText("7");
    // The echo still comes from station 01, the old address, and carries the new one. The box has
    // to follow it, or the next request would go to an address the module has left.
    request("Command21", {framed("01 06 00 01 00 07")});
    EXPECT_EQ(monitorLines().last(), "写入成功: 设置站地址; 模块此后只应答站地址 7, 已把 7 填入“地址”框");
    EXPECT_EQ(box("Slaveaddr")->text(), "7");

    box("fhGPRSaddr")->setText("9");
    // This request goes to station 7, as the box now says, so the reply passes as coming from the
    // right station. Its value is 8 where 9 was asked for, and the box must take neither.
    request("Command21", {framed("07 06 00 01 00 08")});
    EXPECT_EQ(box("Slaveaddr")->text(), "7") << "an echo that differs changes nothing";
}

TEST_F(frmMainOutcomes, AConfirmedBaudRateSaysWhatToSelect)
{
    // The index in the module's rate list is the code written to the register: index 6 goes out as
    // 00 06 and means 19200.
    combo("bt")->setCurrentIndex(6);
    request("Command6", {framed("01 06 00 03 00 06")});
    EXPECT_EQ(monitorLines().last(), "写入成功: 设置波特率; 模块发出本应答后改用 19200 bit/s: 请关闭串口, "
                                     "在“通迅口”选择 19200 后重新打开");
}

TEST_F(frmMainOutcomes, StatusLineSaysSentWhileWaiting)
{
    // click() without advancing the clock holds the test at the moment between sending and the
    // reply.
    click("Command25");
    EXPECT_EQ(status(), "读取模块温度: 已发送, 等待应答");
}

TEST_F(frmMainOutcomes, AFailedWriteIsNotLoggedAsSent)
{
    // The frame does not go out, so there is no reply to wait for: the failure entry stands in
    // place of the sent entry, and no timeout entry may follow it.
    sio.failCall("sio_write", 1, SIO_TIMEOUT, 1);
    request("Command8");
    EXPECT_FALSE(w->monitorText().contains("发送: ")) << w->monitorText().toStdString();
    EXPECT_EQ(monitorLines().last(), " 发送失败: 读取CH1 (地址 1, 9600): 写入超时, 未发出: " +
                                         GetHEXString(framed("01 03 00 28 00 01")));
    EXPECT_FALSE(w->monitorText().contains("无应答"));
}

TEST_F(frmMainOutcomes, AnotherStationsReplyIsNotShownAsAReading)
{
    // The frame would decode to 25.3. The station has to be compared first, or another module's
    // temperature would appear as CH1.
    request("Command8", {framed("07 03 02 00 FD")});
    EXPECT_EQ(box("CH1")->text(), " ");
    EXPECT_EQ(monitorLines().last(), "应答不符, 未解码: 读取CH1 (地址 1, 9600): 站地址为 07, 请求的是 01");
}

TEST_F(frmMainOutcomes, ASlowModulesAnswerNeverLandsInTheNextBox)
{
    // Each reply comes 700 ms after its write, but the second button is pressed 100 ms after the
    // first. A read reply names the station, the function and the byte count but no register, so
    // by its contents CH1's frame would fit the request for CH2 as well.
    sio.onWrite = [this](int port, const QByteArray& bytes) {
        const bool ch1 = bytes == framed("01 03 00 28 00 01");
        sio.deliver(port, clock.now() + 700, framed(ch1 ? "01 03 02 00 FD" : "01 03 02 FF 38"));
    };
    click("Command8");
    clock.advance(100);
    click("Command9");
    clock.advance(3000);
    // A blank box is the accepted result for both: CH1's request was cancelled by the second
    // click, and the late frame may not be taken for CH2's reading.
    EXPECT_EQ(box("CH2")->text(), " ");
    EXPECT_EQ(box("CH1")->text(), " ");
    EXPECT_TRUE(w->monitorText().contains("已取消: 读取CH1"));
    EXPECT_TRUE(w->monitorText().contains("迟到的应答"));
}

TEST_F(frmMainOutcomes, AReadingThatIsNotClearedIsGreyedWhenItsRequestGetsNoReply)
{
    request("Command25", {framed("01 03 02 01 0A")});
    EXPECT_EQ(box("NtcTemp")->text(), "26.6");
    // The colour is taken while the reading is fresh, so the later checks compare with it and do
    // not depend on the theme.
    const QColor fresh = box("NtcTemp")->palette().color(QPalette::Text);
    request("Command25");
    EXPECT_EQ(box("NtcTemp")->text(), "26.6");
    EXPECT_NE(box("NtcTemp")->palette().color(QPalette::Text), fresh);
    EXPECT_TRUE(box("NtcTemp")->toolTip().contains("无应答: 读取模块温度"));
    EXPECT_TRUE(box("NtcTemp")->toolTip().contains("上次读数: "));

    // The box's own tool tip has to remain in front of the note, hence startsWith.
    request("Command58"); // the ID box never held a reading: only the note
    EXPECT_FALSE(box("random_ID")->toolTip().contains("上次读数"));
    EXPECT_TRUE(box("random_ID")->toolTip().startsWith("硬件随机编号"));

    // A new reading, 267 tenths, has to undo both marks of a stale one: the colour and the note.
    request("Command25", {framed("01 03 02 01 0B")});
    EXPECT_EQ(box("NtcTemp")->text(), "26.7");
    EXPECT_EQ(box("NtcTemp")->palette().color(QPalette::Text), fresh);
    EXPECT_TRUE(box("NtcTemp")->toolTip().isEmpty());
}

// The module's rate list is a reading like the others: greyed, not silently kept, when it goes stale.
TEST_F(frmMainOutcomes, TheModuleRateListIsGreyedWhenItsReadGetsNoReply)
{
    auto* rates = w->findChild<QComboBox*>("bt");
    request("Command7", {framed("01 03 02 00 05")});
    ASSERT_EQ(rates->currentText(), "9600");
    // Both palette roles are compared because a combo box's text may be drawn with either,
    // depending on the style and on whether the box is editable.
    const QPalette fresh = rates->palette();
    request("Command7");
    EXPECT_EQ(rates->currentText(), "9600");
    EXPECT_NE(rates->palette().color(QPalette::ButtonText), fresh.color(QPalette::ButtonText));
    EXPECT_NE(rates->palette().color(QPalette::Text), fresh.color(QPalette::Text));
    EXPECT_TRUE(rates->toolTip().contains("上次读数: ")) << qPrintable(rates->toolTip());

    request("Command7", {framed("01 03 02 00 06")});
    EXPECT_EQ(rates->currentText(), "19200");
    EXPECT_EQ(rates->palette().color(QPalette::ButtonText), fresh.color(QPalette::ButtonText));
    EXPECT_FALSE(rates->toolTip().contains("上次读数"));
}

TEST_F(frmMainOutcomes, RoundedAndOutOfRangeValuesAreNamedBeforeTheyAreSent)
{
    // 0.05 is half a tenth, so the register value becomes 0. The note has to come before the sent
    // entry, so that the user sees the change ahead of the frame.
    box("just1")->setText("0.05");
    request("Command3");
    QStringList lines = monitorLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], " 注意: CH1偏移值 0.05 取整后按 0 发送");
    EXPECT_EQ(lines[1], "发送: ");
    EXPECT_EQ(lines[2], GetHEXString(framed("01 06 01 F4 00 00")));

    click("Command23");
    // 20 is 200 tenths, beyond the upper limit of 127 (12.7), yet it is sent with a warning and
    // left to the module to refuse. The B value has no decimals: 3950.5 becomes 3950, which is 0F
    // 6E.
    box("just1")->setText("20");
    box("Array_type_CH1")->setText("3950.5");
    request("Command3");
    request("Command26");
    lines = monitorLines();
    EXPECT_EQ(lines[0], " 警告: CH1偏移值 20 超出模块的设置范围 (-12.8~12.7), 模块可能拒绝; 仍按 20 发送");
    EXPECT_EQ(lines[1], "发送: ");
    EXPECT_TRUE(lines.contains("注意: CH1传感器B值 3950.5 取整后按 3950 发送"));
    EXPECT_EQ(sio.callsNamed("sio_write").back().data, framed("01 06 02 58 0F 6E"));
}

TEST_F(frmMainOutcomes, AReadBackBValueCanBeWrittenAgain)
{
    // F0 60 is 61536 and lies above 32767, so the value has to be treated as unsigned both when
    // read and when written; as a signed number it would show as negative and could not make the
    // round trip.
    request("Command27", {framed("01 03 02 F0 60")});
    EXPECT_EQ(box("Array_type_CH1")->text(), "61536");
    request("Command26", {framed("01 06 02 58 F0 60")});
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(sio.callsNamed("sio_write").back().data, framed("01 06 02 58 F0 60"));
    EXPECT_EQ(monitorLines().last(), "写入成功: 设置CH1 B值");
}

TEST_F(frmMainOutcomes, ClosingWhileTheReplyTimerRunsParsesNothingLater)
{
    // The answer is set by hand and the button clicked, so that the clock can be stopped halfway:
    // timer1 running means the reply is in but not yet parsed.
    answers = {framed("01 03 02 00 FD")};
    click("Command8");
    ASSERT_TRUE(clock.advanceUntil([&] { return w->timer1().isEnabled(); }, 1000));
    w->close();
    EXPECT_FALSE(w->timer1().isEnabled());
    clock.advance(2000); // the splash keeps the event loop alive: no tick may reach ParseReply
    EXPECT_EQ(box("CH1")->text(), " ");
}

// Adds nothing to the fixture but a suite name of its own; no port is opened beforehand, since
// each case brings its own.
class frmMainOpenFailures : public MainWindowFixture {};

TEST_F(frmMainOpenFailures, TheMonitorSaysWhyThePortDidNotOpen)
{
    const struct {
        int status;
        const char* baud;
        const char* line;
    } cases[] = {
        {SIO_BUSY, "9600", "串口 COM1 未能打开: 串口被其他程序占用"},
        {SIO_PERMISSION, "9600", "串口 COM1 未能打开: 无权打开串口 (请把当前用户加入串口用户组, 如 dialout)"},
        {SIO_BADPORT, "9600", "串口 COM1 未能打开: 串口不存在 (已拔出?)"},
        {SIO_OK, "43000", "串口 COM1 未能打开: 波特率 43000 不受支持"},
    };
    for (const auto& c : cases) {
        FakeSio fresh(clock);
        fresh.addPort(1);
        w = makeWindow();
        // In the last case the library would open the port, so the refusal has to come from the
        // rate 43000.
        if (c.status != SIO_OK)
            fresh.refuseOpen(1, c.status);
        open(0, c.baud);
        EXPECT_FALSE(w->comm().PortOpen()) << c.line;
        EXPECT_EQ(w->monitorText().split('\n', Qt::SkipEmptyParts).last(), QString::fromUtf8(c.line));
        EXPECT_TRUE(messages.empty());
        // The window must go before `fresh`, which is destroyed at the end of each pass.
        w.reset();
    }
}

class frmMainRemembered : public MainWindowFixture {
protected:
    // The local QSettings object writes its value to the file when it is destroyed on return, so a
    // window made afterwards can read it.
    void store(const QString& key, const QString& value)
    {
        QSettings s(settingsPath(), QSettings::IniFormat);
        s.setValue(key, value);
    }
};

TEST_F(frmMainRemembered, TheComNumberWinsOverTheListPosition)
{
    sio.addPort(1);
    sio.addPort(4);
    w = makeWindow();
    // Position 1 is COM4 here. Once COM2 is added the same position means COM2, so a stored
    // position would select the wrong port, while the stored number 4 still finds COM4.
    open(1);
    EXPECT_EQ(settings->value("Config/ComNumber").toString(), "4");
    w.reset();

    sio.addPort(2); // another adapter: position 1 is now COM2
    w = makeWindow();
    EXPECT_EQ(combo("ComboPort")->currentText(), "COM4");
    w.reset();

    store("Config/ComNumber", "9"); // gone: no other port is offered in its place
    w = makeWindow();
    EXPECT_EQ(combo("ComboPort")->currentIndex(), -1);
}

TEST_F(frmMainRemembered, AStoredRateIsNotAnnouncedAsAFirstStart)
{
    sio.addPort(1);
    // The rate is stored as a list position: 6 selects 19200.
    store("Config/Baudrate", "6");
    w = makeWindow();
    EXPECT_EQ(combo("Combt")->currentText(), "19200");
    EXPECT_FALSE(w->monitorText().contains("没有记住的波特率"));
}

class frmMainTools : public MainWindowFixture {
protected:
    // The port is added but not opened, so tests can check what the entries do without one.
    void SetUp() override
    {
        sio.addPort(1);
        w = makeWindow();
    }
};

TEST_F(frmMainTools, TheChamberEntryOpensItsWindowWhichNeedsTheOpenPort)
{
    auto* chamber = openTool<ChamberWindow>("actionChamber");
    ASSERT_TRUE(chamber);
    EXPECT_EQ(chamber->windowTitle(), "多模块测试");
    auto* start = chamber->findChild<QPushButton*>("start");
    ASSERT_TRUE(start);
    start->click();
    EXPECT_FALSE(chamber->run()) << "no port open: nothing to borrow";
    EXPECT_EQ(chamber->findChild<QLabel*>("status")->text(), "串口未打开: 请先在主窗口打开串口");
    EXPECT_FALSE(w->portLent());
}

// Every tool window comes through the one door: its entry makes it on first use and raises the same
// window after; the windows that belong to the main window are made anew after their own close.
TEST_F(frmMainTools, EachToolEntryOpensOneWindowUnderItsTitle)
{
    struct Row {
        const char* entry;
        const char* title;
        bool keptAfterClose;
    };
    const Row rows[] = {
        {"actionTrend", "趋势与记录", true},        {"actionChamber", "多模块测试", true},
        {"actionCalibration", "传感器校准", false}, {"actionHistory", "模块档案", false},
        {"actionBatch", "批量配置", true},          {"actionAbout", "关于", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        EXPECT_EQ(w->toolWindow(row.entry), nullptr) << "made on first use only";
        QWidget* first = openTool<QWidget>(row.entry);
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->windowTitle(), row.title);
        EXPECT_EQ(openTool<QWidget>(row.entry), first);
        // A QPointer turns null when its object is deleted. Comparing addresses would not prove
        // deletion, as a new window may be given the address of the old one.
        QPointer<QWidget> closed = first;
        first->close();
        // Deferred deletions wait for the event loop, which does not run here, so they are carried
        // out explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* again = openTool<QWidget>(row.entry);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->isVisible());
        if (row.keptAfterClose)
            EXPECT_EQ(again, first);
        else
            EXPECT_TRUE(closed.isNull()) << "deleted on close, and made anew";
    }
    EXPECT_EQ(toolEntry("actionAbout")->menuRole(), QAction::AboutRole);
    // They all go before the port object does.
    w->close();
    for (const Row& row : rows)
        EXPECT_EQ(w->toolWindow(row.entry), nullptr) << row.entry;
}

TEST_F(frmMainTools, TheToolsMenuRunsTheSweepThroughTheHiddenButtonsHandler)
{
    ASSERT_EQ(w->findChild<QMenuBar*>()->actions().size(), 1);
    EXPECT_EQ(w->findChild<QMenuBar*>()->actions()[0]->text(), "工具");
    QStringList entries;
    for (const QAction* a : w->toolsMenu()->actions())
        entries << a->text();
    EXPECT_EQ(entries,
              (QStringList{"自动查找", "高级参数", "趋势与记录", "多模块测试", "网络连接…", "", "显示时间",
                           "保存记录…", "通讯记录", "通讯记录保存天数…", "打开日志文件夹", "",
                           "语言 / Language", "传感器校准", "模块档案", "批量配置", "", "关于"}));
    EXPECT_FALSE(control("Command1")->isVisibleTo(w.get()));
    EXPECT_TRUE(action(QStringLiteral("actionAutoDetect"))->isEnabled());

    open(0);
    EXPECT_FALSE(action(QStringLiteral("actionAutoDetect"))->isEnabled()) << "not while the port is open";
    click("cmdClosePort");
    EXPECT_TRUE(action(QStringLiteral("actionAutoDetect"))->isEnabled());

    // The value is there to be wiped: a blank box after the trigger shows that the sweep's start
    // clears old readings.
    box("just1")->setText("0.5");
    action(QStringLiteral("actionAutoDetect"))->trigger();
    EXPECT_EQ(w->PendingCmd(), -1);
    EXPECT_EQ(box("just1")->text(), " ");
    EXPECT_FALSE(control("Command1")->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("actionAutoDetect"))->isEnabled()) << "not while a sweep runs";
    // The sweep runs on the virtual clock and its end is seen by the button becoming enabled
    // again; the time limit keeps a sweep that hangs from blocking the test.
    ASSERT_TRUE(clock.advanceUntil([&] { return control("Command1")->isEnabled(); }, 300000, 10));
    EXPECT_TRUE(action(QStringLiteral("actionAutoDetect"))->isEnabled());
    const QStringList lines = w->monitorText().split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{AutoDetectSession::nothingFoundText(), AutoDetectSession::allOKText()}));
}

TEST_F(frmMainTools, AdvancedWidensTheWindowShowsTheHiddenPanelsAndIsRemembered)
{
    const int narrow = w->width();
    const int height = w->height();
    for (const char* name : {"Frame8", "Frame23", "Frame24", "temp_High"})
        EXPECT_FALSE(control(name)->isVisibleTo(w.get())) << name;
    action(QStringLiteral("actionAdvanced"))->trigger();
    EXPECT_TRUE(action(QStringLiteral("actionAdvanced"))->isChecked());
    EXPECT_EQ(w->height(), height);
    EXPECT_EQ(control(QStringLiteral("frmMainClient"))->width(), w->width());
    for (const char* name : {"Frame8", "Frame23", "Frame24", "temp_High"}) {
        QWidget* c = control(name);
        EXPECT_TRUE(c->isVisibleTo(w.get())) << name;
        // The control's right edge is mapped into window coordinates, because its own x is
        // relative to its parent panel.
        EXPECT_LE(c->mapTo(w.get(), QPoint(c->width(), 0)).x(), w->width())
            << name << " lies inside the window";
    }
    EXPECT_GT(w->width(), narrow);
    EXPECT_EQ(settings->value("Config/Advanced").toString(), "1");

    w.reset();
    w = makeWindow();
    EXPECT_TRUE(action(QStringLiteral("actionAdvanced"))->isChecked());
    EXPECT_TRUE(control("Frame8")->isVisibleTo(w.get()));
    // The box is ticked before the panels are hidden again, so the last check can tell a reset
    // from a box that was off all along.
    w->findChild<QCheckBox*>("temp_High")->setChecked(true);
    action(QStringLiteral("actionAdvanced"))->trigger();
    EXPECT_EQ(w->width(), narrow);
    EXPECT_FALSE(w->findChild<QCheckBox*>("temp_High")->isChecked())
        << "hidden, it must not change the reads";
}

TEST_F(frmMainTools, PortGroupListsSayWhatTheyAre)
{
    EXPECT_EQ(control("StopBit")->accessibleName(), "串口停止位");
    EXPECT_EQ(control("Parity")->accessibleName(), "串口校验位");
    EXPECT_TRUE(control("Parity")->toolTip().contains("校验位"));
    EXPECT_FALSE(control("Parity")->toolTip().contains("43000"));
    EXPECT_TRUE(control("StopBit")->toolTip().contains("停止位"));
    EXPECT_EQ(entries("Parity"), (QStringList{"None", "Odd", "Even"}));
    EXPECT_EQ(entries("StopBit"), (QStringList{"1", "2"}));
}

// Ports COM1 and COM2; the window closes while the sweep lets window events run.
TEST_F(frmMainTools, ClosingDuringASweepReleasesTheDetectorOnlyAfterItsHandler)
{
    sio.addPort(2);
    bool closeNow = false;
    // The flag is cleared before close(), so that events handled during the close cannot close the
    // window a second time.
    clock.onProcessEvents = [&] {
        if (closeNow && w) {
            closeNow = false;
            w->close();
        }
    };
    click("Command1");
    // 2060 ms in all. The close has to fall within a running try, where the sweep's handler is
    // still on the call stack.
    clock.advance(300 + 1650 + 10 + 100); // inside the second try
    closeNow = true;
    clock.advance(2000);
    EXPECT_FALSE(closeNow) << "the window closed inside the sweep";
    EXPECT_FALSE(sio.isOpen(1));
    EXPECT_FALSE(w->timer1().isEnabled());
    // Deletions left pending are carried out now, and the further 5 s give any leftover timer the
    // chance to fire at a released object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock.advance(5000);
}

} // namespace
