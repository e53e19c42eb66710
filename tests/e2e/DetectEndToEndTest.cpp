#include "serial/cComm.h"
#include "tests/e2e/EndToEndFixture.h"

namespace {

using DetectEndToEnd = EndToEndFixture;

// The sweep tries COM1 and COM2 (nothing there), then COM3 from 300 bit/s up until 19200 answers.
TEST_F(DetectEndToEnd, SweepFindsTheModuleAtItsPortAndRate)
{
    startTool({"--com", "3", "--baud", "19200", "--no-drift"});
    ASSERT_TRUE(window);
    combo("Combt")->setCurrentText("300");
    click("Command1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QWidget*>("Command1")->isEnabled(); }, 30000));
    EXPECT_EQ(combo("ComboPort")->currentText(), "COM3");
    EXPECT_EQ(combo("Combt")->currentText(), "19200");
    EXPECT_TRUE(window->monitorText().contains("完成检测: COM-3, 波特率 = 19200, 通讯正常"));
    EXPECT_TRUE(window->monitorText().endsWith("检测完成!\n"));
    EXPECT_FALSE(window->comm().PortOpen());

    // What the sweep selected is what the technician then opens.
    click("cmdOpenPort");
    box("Slaveaddr")->setText("1");
    ASSERT_TRUE(exchange("Command8"));
    EXPECT_EQ(box("CH1")->text(), "25.3");
}

} // namespace
