/*
 * Tests the simulator's building blocks one at a time, without a terminal, a process or real
 * waiting. Line settings give the rates, the texts and the silence that ends a frame; the tool's
 * side of the line is compared with them, and the ready line carries them as text that can be read
 * back. The frame assembler and the flood source are handed their time points by the caller, so
 * the tests step through milliseconds by arithmetic and the results do not depend on the machine's
 * load.
 */
#include "sim/FloodSource.h"
#include "sim/FrameAssembler.h"
#include "sim/LineSettings.h"
#include "sim/ReadyLine.h"
#include "sim/ToolLine.h"

#include <QSet>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using P = LineSettings::Parity;
using S = LineSettings::StopBits;
using Clock = std::chrono::steady_clock;

TEST(LineSettingsBaud, PositionsOfTheModulesList)
{
    // Position 0 stands for a rate that is not in the list, including near misses such as 9601, so
    // the real positions start at 1.
    const struct {
        quint32 baud;
        int position;
    } cases[] = {{600, 1},     {1200, 2},  {2400, 3},  {4800, 4},   {9600, 5},
                 {19200, 6},   {38400, 7}, {43000, 8}, {56000, 9},  {57600, 10},
                 {115200, 11}, {300, 0},   {0, 0},     {230400, 0}, {9601, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(LineSettings::positionOfBaud(c.baud), c.position) << c.baud;
        // Many rates share position 0, so only listed ones can be turned back into the same rate.
        if (c.position > 0) {
            EXPECT_EQ(LineSettings::baudAtPosition(c.position), c.baud);
        }
    }
    // Positions just outside 1 to 11, negative ones included, give rate 0 instead of reading past
    // the list.
    EXPECT_EQ(LineSettings::baudAtPosition(0), 0u);
    EXPECT_EQ(LineSettings::baudAtPosition(12), 0u);
    EXPECT_EQ(LineSettings::baudAtPosition(-1), 0u);
}

TEST(LineSettingsText, RateAndFraming)
{
    EXPECT_EQ(LineSettings({9600, P::None, S::One}).text(), QStringLiteral("9600 8N1"));
    EXPECT_EQ(LineSettings({19200, P::Even, S::Two}).text(), QStringLiteral("19200 8E2"));
    EXPECT_EQ(LineSettings({300, P::Odd, S::OneAndHalf}).text(), QStringLiteral("300 8O1.5"));
}

TEST(LineSettingsGap, ThreeAndAHalfCharactersWithAFloor)
{
    // The gap is 3.5 characters of 11 bits, even for 8N1: 38.5 bits at 9600 are 4010 us, and at
    // 300 they are 128333 us. At 115200 they would be only about 334 us, so the floor applies.
    EXPECT_EQ(LineSettings({9600, P::None, S::One}).frameGap(), 4010us);
    EXPECT_EQ(LineSettings({300, P::None, S::One}).frameGap(), 128333us);
    EXPECT_EQ(LineSettings({115200, P::None, S::One}).frameGap(), LineSettings::kMinFrameGap);
}

TEST(LineSettingsParse, ParityAndStopTexts)
{
    EXPECT_EQ(parityFromText(QStringLiteral("none")), P::None);
    // Upper case is accepted too; an unknown word gives no value instead of a default.
    EXPECT_EQ(parityFromText(QStringLiteral("ODD")), P::Odd);
    EXPECT_EQ(parityFromText(QStringLiteral("even")), P::Even);
    EXPECT_FALSE(parityFromText(QStringLiteral("mark")));
    EXPECT_EQ(stopBitsFromText(QStringLiteral("1")), S::One);
    EXPECT_EQ(stopBitsFromText(QStringLiteral("1.5")), S::OneAndHalf);
    EXPECT_EQ(stopBitsFromText(QStringLiteral("2")), S::Two);
    EXPECT_FALSE(stopBitsFromText(QStringLiteral("3")));
}

TEST(ToolLineMatch, RateAndStopBitsMustAgree)
{
    const LineSettings module9600{9600, P::None, S::One};
    const LineSettings module43000two{43000, P::Even, S::Two};
    const LineSettings moduleOneAndHalf{9600, P::None, S::OneAndHalf};
    // The three tool values are the rate, a separate input rate and whether two stop bits are set.
    // An input rate of 0 means the same as the first and does not prevent a match; any other value
    // must agree. The tool can only say one or two stop bits, so a module at one and a half
    // matches two.
    const struct {
        const char* name;
        ToolLine tool;
        LineSettings module;
        bool matches;
    } cases[] = {
        {"same", {9600, 0, false}, module9600, true},
        {"same with input rate", {9600, 9600, false}, module9600, true},
        {"other rate", {19200, 0, false}, module9600, false},
        {"other input rate", {9600, 19200, false}, module9600, false},
        {"two stop bits to one", {9600, 0, true}, module9600, false},
        {"custom rate", {43000, 0, true}, module43000two, true},
        {"custom rate one stop", {43000, 0, false}, module43000two, false},
        {"near custom rate", {38400, 0, true}, module43000two, false},
        {"two for one and a half", {9600, 0, true}, moduleOneAndHalf, true},
        {"one for one and a half", {9600, 0, false}, moduleOneAndHalf, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tool.matches(c.module), c.matches) << c.name;
}

TEST(ToolLineText, NamesRateAndStopBits)
{
    EXPECT_EQ(ToolLine({19200, 0, false}).text(), QStringLiteral("19200 bit/s, 1 stop bit"));
    // The second rate appears only when it is set; with 0, as above, a single rate is printed.
    EXPECT_EQ(ToolLine({9600, 4800, true}).text(), QStringLiteral("9600/4800 bit/s, 2 stop bits"));
}

TEST(ReadyLineText, RoundTrips)
{
    // The rows cover what makes the text hard to read back: no COM number, a link with blanks and
    // parentheses of its own, a stop-bit count with a decimal point, and a list of stations in
    // place of one.
    const ReadyLine lines[] = {
        {3, "/dev/pts/7", "/tmp/x/com3", {19200, P::None, S::One}, 1, {}},
        {100, "/dev/pts/12", "/home/u/.config/kt70tool/ports/com100", {43000, P::Even, S::Two}, 247, {}},
        {0, "/dev/pts/0", "/tmp/a dir (with blanks)/port", {300, P::Odd, S::OneAndHalf}, 17, {}},
        {2, "/dev/pts/3", "/tmp/x/com2", {9600, P::None, S::One}, 1, {1, 2, 5, 6}},
    };
    for (const ReadyLine& l : lines) {
        const std::optional<ReadyLine> back = ReadyLine::parse(l.text());
        // Parsing must succeed before the fields are compared, because back is dereferenced from
        // here on.
        ASSERT_TRUE(back) << qPrintable(l.text());
        EXPECT_EQ(back->com, l.com);
        EXPECT_EQ(back->device, l.device);
        EXPECT_EQ(back->link, l.link);
        EXPECT_EQ(back->line, l.line);
        EXPECT_EQ(back->station, l.station);
        // As vectors: Qt 6.4 compares two empty QLists with memcmp on null, which UBSan reports.
        EXPECT_EQ(std::vector<quint16>(back->stations.begin(), back->stations.end()),
                  std::vector<quint16>(l.stations.begin(), l.stations.end()));
    }
    EXPECT_EQ(
        lines[0].text(),
        QStringLiteral("kt70sim: serving COM3 on /dev/pts/7 (link /tmp/x/com3) at 19200 8N1, station 1"));
    EXPECT_EQ(lines[2].text(),
              QStringLiteral("kt70sim: serving /dev/pts/0 (link /tmp/a dir (with blanks)/port) at "
                             "300 8O1.5, station 17"));
    EXPECT_EQ(lines[3].text(),
              QStringLiteral(
                  "kt70sim: serving COM2 on /dev/pts/3 (link /tmp/x/com2) at 9600 8N1, stations 1,2,5,6"));
}

TEST(ReadyLineText, RejectsOtherLines)
{
    // The last row differs from a good line only in 7N1, so framing other than eight data bits is
    // refused along with foreign or incomplete lines.
    for (const char* text :
         {"", "kt70sim: cannot link /x: exists", "serving COM3 on /dev/pts/7 (link x) at 9600 8N1, station 1",
          "kt70sim: serving COM3 on /dev/pts/7 (link x) at 9600 7N1, station 1"})
        EXPECT_FALSE(ReadyLine::parse(QString::fromLatin1(text))) << text;
}

class FrameAssemblerTest : public ::testing::Test {
protected:
    // An invented start, one hour after the clock's epoch; every time in these tests is an offset
    // from it.
    const Clock::time_point t0 = Clock::time_point() + 1h;
    const ToolLine at9600{9600, 0, false};
    const ToolLine at19200{19200, 0, false};
    FrameAssembler frames{4000us};
};

TEST_F(FrameAssemblerTest, FrameEndsAfterTheGap)
{
    frames.append(QByteArray::fromHex("0103002800"), t0, at9600);
    frames.append(QByteArray::fromHex("010402"), t0 + 3ms, at9600);
    // The last piece came at 3 ms, so with the 4 ms gap the frame ends at 7 ms. Counted from the
    // first piece it would already have ended at 4 ms.
    EXPECT_FALSE(frames.take(t0 + 6ms)) << "gap counts from the last byte";
    EXPECT_EQ(frames.frameEnd(), t0 + 7ms);
    const auto frame = frames.take(t0 + 7ms);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytes.toHex(), QByteArray("0103002800010402"));
    EXPECT_EQ(frame->line, at9600);
    EXPECT_FALSE(frame->overrun);
    // Taking a frame empties the assembler, so the same bytes are not delivered again however late
    // the next call comes.
    EXPECT_FALSE(frames.pending());
    EXPECT_FALSE(frames.take(t0 + 1s));
}

TEST_F(FrameAssemblerTest, OneMismatchedChunkSpoilsTheFrameButNotTheNext)
{
    // The odd chunk comes once with another rate and once with unknown settings; both must have
    // the same effect.
    for (const std::optional<ToolLine>& odd : {std::optional<ToolLine>(at19200), std::optional<ToolLine>()}) {
        frames.append("ab", t0, at9600);
        frames.append("cd", t0 + 1ms, odd);
        frames.append("ef", t0 + 2ms, at9600);
        const auto first = frames.take(t0 + 10ms);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->bytes, QByteArray("abcdef"));
        // The bytes are all kept but the frame carries no line settings, so whoever receives it
        // cannot take it for cleanly sent. The next frame starts afresh and has its settings
        // again.
        EXPECT_FALSE(first->line);
        frames.append("gh", t0 + 20ms, at9600);
        const auto second = frames.take(t0 + 30ms);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->line, at9600);
    }
}

// Chunks handed over at once end on the wire one character per byte later, and the gap counts from
// there; a chunk written while the line is still busy queues behind the earlier ones.
TEST_F(FrameAssemblerTest, WireEndCountsCharactersFromTheFirstChunk)
{
    frames.append(QByteArray(4, 'x'), t0, at9600, 1ms);
    // Four characters at 1 ms each keep the line busy until 4 ms. This chunk is written at 2 ms
    // but starts at 4 and ends at 8; without the queueing it would end at 6.
    frames.append(QByteArray(4, 'y'), t0 + 2ms, at9600, 1ms);
    EXPECT_EQ(frames.frameEnd(), t0 + 8ms + 4ms) << "second chunk waited for the line";
    EXPECT_FALSE(frames.take(t0 + 11ms));
    const auto frame = frames.take(t0 + 12ms);
    ASSERT_TRUE(frame);
    // The frame's own end is that of its last character, without the 4 ms gap that had to pass
    // before it could be taken.
    EXPECT_EQ(frame->end, t0 + 8ms);
    frames.append(QByteArray(2, 'z'), t0 + 50ms, at9600, 1ms);
    EXPECT_EQ(frames.frameEnd(), t0 + 52ms + 4ms) << "an idle line starts at the write";
}

TEST_F(FrameAssemblerTest, StreamWithoutPauseIsCutAtTheLongestFrame)
{
    // Ten chunks of 40 bytes, 1 ms apart, leave no 4 ms pause. The 400 bytes exceed the limit, so
    // the frame holds just kMaxFrame bytes and is flagged as overrun.
    for (int i = 0; i < 10; ++i)
        frames.append(QByteArray(40, char(i)), t0 + i * 1ms, at9600);
    const auto frame = frames.take(t0 + 1s);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->overrun);
    EXPECT_EQ(frame->bytes.size(), FrameAssembler::kMaxFrame);
}

TEST_F(FrameAssemblerTest, GapFollowsTheLine)
{
    // At 300 baud the gap is 128.333 ms, so 100 ms is too early and 130 ms is enough. The
    // fixture's 4 ms would have ended the frame at the first call.
    frames.setGap(LineSettings({300, P::None, S::One}).frameGap());
    frames.append("x", t0, at9600);
    EXPECT_FALSE(frames.take(t0 + 100ms));
    EXPECT_TRUE(frames.take(t0 + 130ms));
}

TEST(FloodSourceTest, PacesToATenthOfTheBaudRate)
{
    const Clock::time_point t0 = Clock::time_point() + 1h;
    FloodSource flood(9600);
    EXPECT_EQ(flood.bytesPerSecond(), 960u);
    flood.restart(t0);
    qsizetype total = 0;
    // Each 10 ms step is worth 9.6 bytes, so the remainder must be carried along: 200 steps cut
    // down to 9 bytes would give 1800 instead of 1920.
    for (int ms = 10; ms <= 2000; ms += 10)
        total += flood.take(t0 + std::chrono::milliseconds(ms)).size();
    EXPECT_EQ(total, 1920);
    EXPECT_TRUE(flood.take(t0 + 2000ms).isEmpty()) << "nothing twice";
}

TEST(FloodSourceTest, LateLoopCatchesUpByTheBacklogOnly)
{
    const Clock::time_point t0 = Clock::time_point() + 1h;
    FloodSource flood(115200);
    flood.restart(t0);
    // The rate is 11520 bytes a second, so five seconds would be 57600 bytes. The rest of the
    // backlog is dropped, not postponed: the next 50 ms bring only their own 576.
    EXPECT_EQ(flood.take(t0 + 5s).size(), 1152) << "100 ms worth, not five seconds";
    EXPECT_EQ(flood.take(t0 + 5s + 50ms).size(), 576);
}

TEST(FloodSourceTest, GarbageIsReproducibleAndVaried)
{
    const Clock::time_point t0 = Clock::time_point() + 1h;
    // The first two share the default seed and must produce equal bytes; the third has its own and
    // must differ.
    FloodSource a(9600), b(9600), c(9600, 12345);
    a.restart(t0);
    b.restart(t0);
    c.restart(t0);
    const QByteArray bytesA = a.take(t0 + 100ms);
    EXPECT_EQ(bytesA, b.take(t0 + 100ms));
    EXPECT_NE(bytesA, c.take(t0 + 100ms));
    // 100 ms at this rate are 96 bytes, and more than 40 different values among them rule out a
    // constant or short repeating pattern.
    EXPECT_GT(QSet<char>(bytesA.begin(), bytesA.end()).size(), 40);
}

} // namespace
