/*
 * Runs the window against a simulated module and checks what the monitor text and the boxes say
 * when a reply is missing, late, an exception or a confirmation. A test first calls start, which
 * launches the simulator, opens COM1 and fills in station 1. It then presses buttons by object
 * name and waits on the monitor text.
 */
#include "app/frmMain.h"
#include "serial/cComm.h"
#include "tests/e2e/EndToEndFixture.h"

#include <QStatusBar>

namespace {

// What the window says about each exchange with the simulated module.
class OutcomesEndToEnd : public EndToEndFixture {
protected:
    void start(const QStringList& simArguments, const QString& baud = "9600")
    {
        startTool(simArguments);
        // A fatal assertion inside startTool leaves just that helper, so a failed start shows up
        // here as a window that is still null.
        ASSERT_TRUE(window);
        openSimPort(baud);
        // openSimPort drops the result of opening the port, so the port object itself is asked.
        ASSERT_TRUE(window->comm().PortOpen());
        box("Slaveaddr")->setText("1");
    }

    bool waitForLine(const QString& text) const
    {
        // The whole monitor text is searched, so a line logged before the call satisfies the wait
        // at once.
        return QTest::qWaitFor([&] { return window->monitorText().contains(text); }, kReplyWaitMs);
    }
};

TEST_F(OutcomesEndToEnd, AModuleAtAnotherRateGivesNoReply)
{
    start({"--com", "1", "--baud", "19200", "--no-drift"});
    click("Command8");
    ASSERT_TRUE(waitForLine("无应答: 读取CH1 (地址 1, 9600)")) << qPrintable(window->monitorText());
    EXPECT_EQ(box("CH1")->toolTip(), "无应答: 读取CH1 (地址 1, 9600)");
    EXPECT_FALSE(window->monitorText().contains("接收"));
}

// A module slower than the reply window: "读取CH2" pressed right after "读取CH1" has missed waits for
// the line, CH1's late reply is dropped, and neither box ever shows the other's value.
TEST_F(OutcomesEndToEnd, BackToBackPressesAtASlowModuleNeverShowAnotherRegistersValue)
{
    start({"--com", "1", "--no-drift", "--delay-ms", "700", "--ch1", "50", "--ch2", "60"});
    click("Command8");
    ASSERT_TRUE(waitForLine("无应答: 读取CH1 (地址 1, 9600)")) << qPrintable(window->monitorText());
    click("Command9");
    EXPECT_EQ(window->findChild<QStatusBar*>(QStringLiteral("statusLine"))->currentMessage(),
              "读取CH2: 等待线路安静后发送");
    // The dropped frame is CH1's answer: 01 F4 is 500, which is 50.0 in tenths.
    ASSERT_TRUE(waitForLine("迟到的应答, 已丢弃: 01 03 02 01 F4")) << qPrintable(window->monitorText());
    ASSERT_TRUE(waitForLine("无应答: 读取CH2 (地址 1, 9600)")) << qPrintable(window->monitorText());
    // CH2's own reply also takes 700 ms and misses its window, so two dropped replies are
    // expected.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->monitorText().count("迟到的应答, 已丢弃") == 2; }, kReplyWaitMs))
        << qPrintable(window->monitorText());
    for (const char* field : {"CH1", "CH2"}) {
        EXPECT_FALSE(box(field)->text().contains("50")) << field;
        EXPECT_FALSE(box(field)->text().contains("60")) << field;
    }
}

TEST_F(OutcomesEndToEnd, AStationAddressTheModuleRefusesIsAnException)
{
    start({"--com", "1", "--no-drift"});
    box("fhGPRSaddr")->setText("0");
    ASSERT_TRUE(exchange("Command21"));
    ASSERT_TRUE(waitForLine("写入失败"));
    EXPECT_TRUE(window->monitorText().contains("警告: 新站地址 0 超出模块的设置范围 (1~247)"));
    // A Modbus exception reply carries the request's function code with the high bit set: 06
    // becomes 86 in hexadecimal.
    EXPECT_TRUE(window->monitorText().contains("异常应答: 功能码 86, 异常码 03 (非法数据值)"));
    EXPECT_TRUE(window->monitorText().contains("写入失败: 设置站地址: 模块拒绝 (异常码 03 非法数据值)"));
    // The refused address must not reach the box used for the next request.
    EXPECT_EQ(box("Slaveaddr")->text(), "1");
}

TEST_F(OutcomesEndToEnd, AConfirmedStationAddressIsUsedForTheNextRequest)
{
    start({"--com", "1", "--no-drift", "--ch1", "25.3"});
    box("just1")->setText("1.2");
    ASSERT_TRUE(exchange("Command3"));
    ASSERT_TRUE(waitForLine("写入成功: 设置CH1偏移值"));

    box("fhGPRSaddr")->setText("5");
    ASSERT_TRUE(exchange("Command21"));
    ASSERT_TRUE(waitForLine("写入成功: 设置站地址; 模块此后只应答站地址 5, 已把 5 填入“地址”框"));
    EXPECT_EQ(box("Slaveaddr")->text(), "5");
    ASSERT_TRUE(exchange("Command8"));
    // 25.3 plus the offset of 1.2 gives 26.5, so the same module answered under its new address.
    EXPECT_EQ(box("CH1")->text(), "26.5");
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('|'));
}

} // namespace
