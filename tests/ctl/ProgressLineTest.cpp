/*
 * Compares the one-line progress texts for a scan and for a rate detection with exact strings,
 * then checks how overwrite() replaces one text by the next on the same terminal line. The texts
 * themselves hold no carriage return or padding; overwrite() adds both.
 */
#include "ctl/ProgressLine.h"

#include <gtest/gtest.h>

namespace {

using Port = ProgressLine::Port;

TEST(ProgressLineText, ScanSaysStationOfLastAndHowManyAnswered)
{
    EXPECT_EQ(ProgressLine::scanText(37, 247, 2), QStringLiteral("scan: station 37/247, 2 found"));
    EXPECT_EQ(ProgressLine::scanText(1, 32, 0), QStringLiteral("scan: station 1/32, 0 found"));
}

// A port is given as name, rate, place of that rate, number of rates and whether it is done:
// {"COM3", 19200, 2, 9, false} reads "COM3 19200 (2/9)".
struct DetectCase {
    const char* name;
    std::vector<Port> ports;
    int found;
    const char* text;
};

class ProgressLineDetect : public ::testing::TestWithParam<DetectCase> {};

// Rate and place 0 read as "opening", and a port that is done hides its rate. The count found
// appears with 1 but is left out with 0, unlike in the scan text.
TEST_P(ProgressLineDetect, TellsEachPortsRateAndItsPlaceAmongTheRates)
{
    EXPECT_EQ(ProgressLine::detectText(GetParam().ports, GetParam().found),
              QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Ports, ProgressLineDetect,
    ::testing::Values(
        DetectCase{"OnePortTrying", {{"COM3", 19200, 2, 9, false}}, 0, "detect: COM3 19200 (2/9)"},
        DetectCase{"NotYetTrying", {{"COM3", 0, 0, 9, false}}, 0, "detect: COM3 opening"},
        DetectCase{"SideBySideOneDone",
                   {{"COM3", 4800, 7, 9, false}, {"COM5", 38400, 3, 9, true}},
                   1,
                   "detect: COM3 4800 (7/9), COM5 done, 1 found"},
        DetectCase{"AllDoneNoneFound",
                   {{"COM1", 1200, 9, 9, true}, {"/dev/ttyUSB0", 1200, 9, 9, true}},
                   0,
                   "detect: COM1 done, /dev/ttyUSB0 done"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressLineText, OverwriteBlanksWhatALongerLineLeaves)
{
    // The first number is the width of the text already on the line. In the last row 26 columns
    // are covered by a text of 17, so 9 blanks follow it.
    struct Row {
        int previous;
        const char* text;
        const char* written;
    } const rows[] = {
        {0, "scan: station 1/9, 0 found", "\rscan: station 1/9, 0 found"},
        // 10/10 is one wider than 9/10: nothing to blank.
        {22, "scan: station 10/10, 1", "\rscan: station 10/10, 1"},
        {26, "detect: COM1 done", "\rdetect: COM1 done         "},
    };
    for (const Row& r : rows) {
        const QString written = ProgressLine::overwrite(r.previous, QString::fromUtf8(r.text));
        EXPECT_EQ(written, QString::fromUtf8(r.written)) << r.text;
        // The 1 taken off is the carriage return, which fills no column.
        EXPECT_GE(written.size() - 1, r.previous) << "leaves part of the old line: " << r.text;
    }
}

} // namespace
