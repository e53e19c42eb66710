// An independent Modbus master (mbpoll, built on libmodbus) against the real kt70sim binary.
#include "tests/sim/MbpollRun.h"
#include "tests/support/SimProcess.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// One poll of holding registers with PDU addressing (-0: register 40 is 0x0028), or a write when values
// are given. The time-out is short so that a silent module costs half a second.
MbpollRun mbpoll(const SimProcess& sim, QStringList settings, int reg, int count = 1, QStringList values = {})
{
    // -1 makes mbpoll poll once and exit; without it the program would go on polling instead of
    // ending with an exit code.
    QStringList args{QStringLiteral("-m"), QStringLiteral("rtu"), QStringLiteral("-t"), QStringLiteral("4"),
                     QStringLiteral("-0"), QStringLiteral("-1"),  QStringLiteral("-o"), QStringLiteral("0.5"),
                     QStringLiteral("-r"), QString::number(reg)};
    // The count is for reads only: in a write mbpoll takes the number of registers from the
    // values, so count is ignored when values are given.
    if (values.isEmpty())
        args << QStringLiteral("-c") << QString::number(count);
    args << settings << sim.devicePath();
    // mbpoll takes the first positional argument as the device and those after it as values to
    // write, so the values have to come last.
    args << values;
    return runMbpoll(args);
}

// Parity is spelled out because mbpoll uses even parity when it is not told otherwise.
QStringList line(const char* baud, const char* stop = "1", const char* address = "1")
{
    return {QStringLiteral("-a"), QLatin1String(address), QStringLiteral("-b"), QLatin1String(baud),
            QStringLiteral("-s"), QLatin1String(stop),    QStringLiteral("-P"), QStringLiteral("none")};
}

// A non-zero exit code alone is not enough, since an exception reply also ends in one; the text
// tells silence from refusal.
bool timedOut(const MbpollRun& run)
{
    return run.finished && run.exitCode != 0 && run.output.contains(QLatin1String("timed out"));
}

struct PollCase {
    const char* name;
    QStringList simArgs;
    QStringList settings;
    int value; // what register 0x0028 shows; 0: the poll must time out
};

void PrintTo(const PollCase& c, std::ostream* os)
{
    *os << c.name;
}

class MbpollChannel1 : public ::testing::TestWithParam<PollCase> {};

TEST_P(MbpollChannel1, ReadsOnlyAtTheRightSettings)
{
    const PollCase& c = GetParam();
    SimProcess sim;
    // Without drift the reading stays the same word, so it can be compared exactly.
    ASSERT_TRUE(sim.start(c.simArgs + QStringList{QStringLiteral("--no-drift")}))
        << qPrintable(sim.errorString());
    const MbpollRun run = mbpoll(sim, c.settings, 0x28);
    ASSERT_TRUE(run.finished);
    // As 0 marks silence, a case cannot expect a real reading of 0 degrees.
    if (c.value == 0) {
        EXPECT_TRUE(timedOut(run)) << qPrintable(run.output);
        EXPECT_FALSE(run.output.contains(QLatin1String("[40]:"))) << qPrintable(run.output);
    } else {
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
        EXPECT_TRUE(shows(run, 40, c.value)) << qPrintable(run.output);
    }
}

const PollCase kPolls[] = {
    {"Right9600", {}, line("9600"), 253},
    {"Wrong19200", {}, line("19200"), 0},
    {"Wrong4800", {}, line("4800"), 0},
    {"Right19200TwoStop", {"--baud", "19200", "--stop", "2"}, line("19200", "2"), 253},
    {"WrongStopBits", {"--baud", "19200", "--stop", "2"}, line("19200", "1"), 0},
    {"NegativeReading", {"--ch1", "-7.5"}, line("9600"), 65461}, // -75 tenths; mbpoll shows words unsigned
    {"Station9", {"--address", "9"}, line("9600", "1", "9"), 253},
    {"WrongStation", {"--address", "9"}, line("9600", "1", "1"), 0},
};
// gtest accepts only letters, digits and underscores in these names, and they must be unique
// within the table.
INSTANTIATE_TEST_SUITE_P(Mbpoll, MbpollChannel1, ::testing::ValuesIn(kPolls),
                         [](const auto& info) { return std::string(info.param.name); });

// Offsets count in tenths of a degree: 253 + 5 = 258 and 246 - 10 = 236. The hundredths registers
// move by ten per step: 2530 + 50 = 2580 and 2460 - 100 = 2360.
TEST(MbpollWrite, OffsetsWrittenByMbpollMoveTheirChannels)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--no-drift")})) << qPrintable(sim.errorString());
    const MbpollRun w1 = mbpoll(sim, line("9600"), 0x1F4, 1, {QStringLiteral("5")});
    EXPECT_EQ(w1.exitCode, 0) << qPrintable(w1.output);
    const MbpollRun w2 = mbpoll(sim, line("9600"), 0x1F5, 1, {QStringLiteral("65526")}); // -10 as a word
    EXPECT_EQ(w2.exitCode, 0) << qPrintable(w2.output);

    const MbpollRun tenths = mbpoll(sim, line("9600"), 0x28, 2);
    EXPECT_TRUE(shows(tenths, 40, 258) && shows(tenths, 41, 236)) << qPrintable(tenths.output);
    const MbpollRun hundredths = mbpoll(sim, line("9600"), 0x3C, 2);
    EXPECT_TRUE(shows(hundredths, 60, 2580) && shows(hundredths, 61, 2360)) << qPrintable(hundredths.output);
}

// The module answers both requests, so the output must name the exception and not a time-out. An
// offset of 200 is above the limit of 127, and 0x30 lies in the gap between the blocks at 0x28 and
// 0x3C.
TEST(MbpollWrite, RefusedValueAndUnmappedRegisterAnswerExceptions)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--no-drift")})) << qPrintable(sim.errorString());
    const MbpollRun badValue = mbpoll(sim, line("9600"), 0x1F4, 1, {QStringLiteral("200")});
    EXPECT_NE(badValue.exitCode, 0);
    EXPECT_TRUE(badValue.output.contains(QLatin1String("Illegal data value"))) << qPrintable(badValue.output);
    const MbpollRun badAddress = mbpoll(sim, line("9600"), 0x30);
    EXPECT_NE(badAddress.exitCode, 0);
    EXPECT_TRUE(badAddress.output.contains(QLatin1String("Illegal data address")))
        << qPrintable(badAddress.output);
}

} // namespace
