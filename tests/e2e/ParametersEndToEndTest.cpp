/*
 * Writes and reads the module's parameters through the window's buttons and compares the boxes
 * with the values the simulator was started with. ParametersEndToEnd opens the port in SetUp,
 * while the OtherModules tests start the simulator themselves because they need other arguments. A
 * step goes through exchange, which returns once a new reply has been logged, so the box is read
 * after the answer has arrived.
 */
#include "serial/cComm.h"
#include "tests/e2e/EndToEndFixture.h"

namespace {

class ParametersEndToEnd : public EndToEndFixture {
protected:
    void SetUp() override
    {
        startTool({"--com", "1", "--no-drift", "--ch1", "25.3", "--ch2", "-4.5", "--id", "0x5A3C"});
        ASSERT_TRUE(window);
        openSimPort("9600");
        ASSERT_TRUE(window->comm().PortOpen());
        box("Slaveaddr")->setText("1");
    }
};

TEST_F(ParametersEndToEnd, ReadsBothChannels)
{
    ASSERT_TRUE(exchange("Command8"));
    EXPECT_EQ(box("CH1")->text(), "25.3");
    ASSERT_TRUE(exchange("Command9"));
    EXPECT_EQ(box("CH2")->text(), "-4.5");
    ASSERT_TRUE(exchange("Command12"));
    EXPECT_EQ(box("CH1")->text(), "25.3");
    EXPECT_EQ(box("CH2")->text(), "-4.5");
}

TEST_F(ParametersEndToEnd, OffsetsWrittenReadBackAndMoveTheReading)
{
    box("just1")->setText("1.2");
    box("just2")->setText("-0.5");
    ASSERT_TRUE(exchange("Command19"));
    // Both boxes are overwritten so that 1.2 and -0.5 can come back from the module alone and not
    // from the text typed earlier.
    box("just1")->setText("9");
    box("just2")->setText("9");
    ASSERT_TRUE(exchange("Command22"));
    EXPECT_EQ(box("just1")->text(), "1.2");
    EXPECT_EQ(box("just2")->text(), "-0.5");
    ASSERT_TRUE(exchange("Command8"));
    // The module adds its offset to the reading: 25.3 + 1.2 = 26.5.
    EXPECT_EQ(box("CH1")->text(), "26.5");
}

TEST_F(ParametersEndToEnd, BValuesWrittenAndReadBack)
{
    box("Array_type_CH1")->setText("3435");
    ASSERT_TRUE(exchange("Command26"));
    box("Array_type_CH2")->setText("4100");
    ASSERT_TRUE(exchange("Command41"));
    ASSERT_TRUE(exchange("Command54"));
    EXPECT_EQ(box("Array_type_CH1")->text(), "3435");
    EXPECT_EQ(box("Array_type_CH2")->text(), "4100");
}

TEST_F(ParametersEndToEnd, ModuleTemperatureIdAndBaudPosition)
{
    ASSERT_TRUE(exchange("Command25"));
    bool number = false;
    // No temperature is set for the simulator here, so the test asks merely that the text parses
    // as a number.
    box("NtcTemp")->text().toDouble(&number);
    EXPECT_TRUE(number) << qPrintable(box("NtcTemp")->text());
    ASSERT_TRUE(exchange("Command58"));
    // The ID is shown in decimal: 0x5A3C appears as 23100.
    EXPECT_EQ(box("random_ID")->text(), QString::number(0x5A3C));
    ASSERT_TRUE(exchange("Command7"));
    EXPECT_EQ(combo("bt")->currentText(), "9600");
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('|'));
}

using OtherModules = EndToEndFixture;

TEST_F(OtherModules, SensorFaultShowsError)
{
    startTool({"--com", "2", "--fault", "2", "--no-drift"});
    ASSERT_TRUE(window);
    openSimPort("9600");
    box("Slaveaddr")->setText("1");
    // One request reads both channels, so a fault on channel 2 must leave channel 1's value
    // intact.
    ASSERT_TRUE(exchange("Command12"));
    EXPECT_EQ(box("CH1")->text(), "25.3");
    EXPECT_EQ(box("CH2")->text(), "错误");
}

TEST_F(OtherModules, AToolAtAnotherRateGetsNoAnswer)
{
    startTool({"--com", "1", "--baud", "19200", "--no-drift"});
    ASSERT_TRUE(window);
    openSimPort("9600");
    box("Slaveaddr")->setText("1");
    // With no reply to count, exchange gives up after kReplyWaitMs and returns false, so this line
    // takes about three seconds.
    EXPECT_FALSE(exchange("Command8"));
    // A single space is what the box holds when no value has been taken.
    EXPECT_EQ(box("CH1")->text(), " ");
}

} // namespace
