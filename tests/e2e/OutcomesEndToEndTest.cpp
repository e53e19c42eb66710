#include "serial/cComm.h"
#include "tests/e2e/EndToEndFixture.h"

namespace {

// What the window says about each exchange with the simulated module.
class OutcomesEndToEnd : public EndToEndFixture {
protected:
    void start(const QStringList& simArguments, const QString& baud = "9600")
    {
        startTool(simArguments);
        ASSERT_TRUE(window);
        openSimPort(baud);
        ASSERT_TRUE(window->comm().PortOpen());
        box("Slaveaddr")->setText("1");
    }

    bool waitForLine(const QString& text) const
    {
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

TEST_F(OutcomesEndToEnd, AStationAddressTheModuleRefusesIsAnException)
{
    start({"--com", "1", "--no-drift"});
    box("fhGPRSaddr")->setText("0");
    ASSERT_TRUE(exchange("Command21"));
    ASSERT_TRUE(waitForLine("写入失败"));
    EXPECT_TRUE(window->monitorText().contains("警告: 新站地址 0 超出模块的设置范围 (1~247)"));
    EXPECT_TRUE(window->monitorText().contains("异常应答: 功能码 86, 异常码 03 (非法数据值)"));
    EXPECT_TRUE(window->monitorText().contains("写入失败: 设置站地址: 模块拒绝 (异常码 03 非法数据值)"));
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
    EXPECT_EQ(box("CH1")->text(), "26.5");
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('|'));
}

} // namespace
