#include "ctl/CommandLine.h"
#include "ctl/DetectCommand.h"
#include "ctl/MonitorCommand.h"
#include "ctl/ScanCommand.h"

#include "device/RegisterMap.h"

#include <gtest/gtest.h>

namespace {

QStringList words(std::initializer_list<const char*> list)
{
    QStringList out{QStringLiteral("kt70ctl")};
    for (const char* w : list)
        out << QString::fromUtf8(w);
    return out;
}

TEST(CommandLineFind, OptionsBeforeOrAfterTheCommand)
{
    EXPECT_EQ(CommandLine::findCommand(words({"read", "ch1"})), 1);
    EXPECT_EQ(CommandLine::findCommand(words({"--port", "COM3", "--baud", "19200", "read", "ch1"})), 5);
    EXPECT_EQ(CommandLine::findCommand(words({"read", "ch1", "--port", "COM3"})), 1);
    EXPECT_EQ(CommandLine::findCommand(words({"--port=COM3", "write", "offset1=1"})), 2);
    // A value that happens to be a command name is still the option's value.
    EXPECT_EQ(CommandLine::findCommand(words({"--port", "read", "scan"})), 3);
    // monitor's --csv takes a file; the file is not the command.
    EXPECT_EQ(CommandLine::findCommand(words({"--csv", "out.csv", "monitor"})), 3);
    EXPECT_EQ(CommandLine::findCommand(words({"--port", "COM3"})), -1);
    EXPECT_EQ(CommandLine::findCommand(words({"reed", "ch1"})), -1);
}

TEST(DetectOptions, PortListsAndRates)
{
    EXPECT_EQ(DetectCommand::parsePorts(QStringLiteral("COM1,com3-COM5, 7,/dev/ttyUSB0,COM3")),
              (QStringList{"COM1", "COM3", "COM4", "COM5", "COM7", "/dev/ttyUSB0"}));
    for (const char* bad : {"", "COM0", "COM5-COM3", "COM1-COM101", "ttyUSB0", "COM1,,x"})
        EXPECT_FALSE(DetectCommand::parsePorts(QString::fromUtf8(bad))) << bad;
    // Every rate the module takes, the common ones first, then fastest first so that the slowest try
    // comes last; its "unsupported" position is no rate.
    EXPECT_EQ(DetectCommand::moduleRates(),
              (std::vector<int>{9600, 19200, 115200, 57600, 56000, 43000, 38400, 4800, 2400, 1200, 600}));
}

TEST(ScanOptions, StationRanges)
{
    const auto range = [](const char* text) {
        const std::optional<ScanCommand::Range> r = ScanCommand::parseRange(QString::fromUtf8(text));
        return r ? std::optional<std::pair<int, int>>({r->first, r->last}) : std::nullopt;
    };
    EXPECT_EQ(range("1-247"), (std::pair{1, 247}));
    EXPECT_EQ(range("5"), (std::pair{5, 5}));
    EXPECT_EQ(range(" 10 - 20 "), (std::pair{10, 20}));
    for (const char* bad : {"0-5", "1-248", "9-3", "a-b", "1-2-3", ""})
        EXPECT_FALSE(range(bad)) << bad;
}

TEST(MonitorSamples, OutcomesAndEmptyValues)
{
    const QVector<Param> params{Param::Ch1, Param::Ch2};
    ReadResult ok;
    ok.readings = {Reading::of(Param::Ch1, 253), Reading::of(Param::Ch2, 246)};
    MonitorLoop::Sample s = MonitorCommand::sampleOf(ok, params);
    EXPECT_EQ(s.outcome, PollOutcome::Ok);
    EXPECT_EQ(s.values, (std::vector<std::optional<double>>{25.3, 24.6}));

    ReadResult fault = ok;
    fault.readings[1] = Reading::of(Param::Ch2, quint16(qint16(-2048)));
    s = MonitorCommand::sampleOf(fault, params);
    EXPECT_EQ(s.outcome, PollOutcome::Fault);
    EXPECT_EQ(s.values, (std::vector<std::optional<double>>{25.3, std::nullopt}));

    // A failed read never shows the readings it may carry from before the failure.
    ReadResult failed = ok;
    failed.outcome = Outcome::of(Outcome::Kind::CheckFailed);
    s = MonitorCommand::sampleOf(failed, params);
    EXPECT_EQ(s.outcome, PollOutcome::CheckFailed);
    EXPECT_EQ(s.values, (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));
}

} // namespace
