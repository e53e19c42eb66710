/*
 * Feeds reply frames to decodeReply and checks what it returns: whether the frame was accepted,
 * the field updates, the new Nums value and the monitor lines. What a reply means depends on the
 * pending code passed beside it, so each case pairs a message with a code. The updates carry no
 * locale; shownIn renders them through fieldText, and the result is compared with expected Shown
 * values. A large table covers normal replies, and separate tests cover locales, exception replies
 * and frames that are dropped.
 */
#include "protocol/ReplyDecoder.h"
#include "protocol/FrameCodec.h"
#include "tests/support/Frames.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using Colour = FieldUpdate::Colour;

namespace {

// What a field shows after an update: its text in a locale, or the list entry it selects.
struct Shown {
    QString field;
    bool select = false;
    QString text;
    int position = -1;
    Colour colour = Colour::Unchanged;
    // Compares each field including the colour, so an update with the right text but the wrong
    // colour fails.
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this overload by the argument's namespace and uses it when a comparison fails.
// The colour strings are indexed by the enum's value, so their order must follow that of
// FieldUpdate::Colour.
void PrintTo(const Shown& shown, std::ostream* os)
{
    static const char* const colours[] = {"", " red", " button text"};
    *os << shown.field.toStdString();
    if (shown.select)
        *os << " selects " << shown.position;
    else
        *os << " = \"" << shown.text.toStdString() << '"' << colours[int(shown.colour)];
}

QVector<Shown> shownIn(const DecodedReply& reply, const QLocale& locale)
{
    QVector<Shown> out;
    for (const FieldUpdate& u : reply.updates) {
        // Position is copied only for a selection and is -1 otherwise, matching what text() builds
        // below. For a selection the text must come out empty, as select() expects, so a list
        // update that also carried text would be noticed.
        const bool select = u.kind == FieldUpdate::Kind::Select;
        out << Shown{u.field, select, fieldText(u, locale), select ? u.position : -1, u.colour};
    }
    return out;
}

} // namespace

namespace {

const QLocale kC = QLocale::c();
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);

// Nums as an earlier reply left it; a decode that runs no signed step must hand it back.
constexpr float kEarlierNums = 777;

Shown text(const char* field, const char* value, Colour colour = Colour::Unchanged)
{
    return Shown{field, false, QString::fromUtf8(value), -1, colour};
}

Shown select(const char* field, int position)
{
    return Shown{field, true, QString(), position, Colour::Unchanged};
}

QString receivedLine(const QByteArray& frame)
{
    // The hex text covers the whole frame, its two CRC bytes included, on a line of its own under
    // the label.
    return QStringLiteral("接收: \r\n") + GetHEXString(frame);
}

struct ReplyRow {
    const char* name;
    qint32 pendingCmd;
    bool tempHigh;
    const char* message; // the reply without its CRC, which the test appends
    // An empty list means the frame is accepted and logged but changes no field.
    QVector<Shown> updates;
    float nums; // Nums afterwards
};

// Without this overload GoogleTest would print the raw bytes of the row, pointers included; the
// name alone identifies a case.
void PrintTo(const ReplyRow& row, std::ostream* os)
{
    *os << row.name;
}

// The data follow the address, function and byte count: 00 FD is 253, shown as 25.3 in tenths, and
// 09 D0 is 2512, shown as 25.12 in hundredths. With two signed registers nums ends up with the
// second, so BothInsideAndOutside expects 2512 and not 2499. The fault mark F8 00 is shown as a
// word yet still leaves -2048 in nums. The colour limits are inclusive: 09 BF is 2495 and keeps
// the button text colour, while 09 BE is 2494 and turns red.
const ReplyRow kReplies[] = {
    // Channel temperatures: tenths, hundredths with temp_High, "错误" for the fault mark.
    {"Ch1Tenths", 2, false, "01 03 02 00 FD", {text("CH1", "25.3")}, 253},
    {"Ch1FaultMark", 2, false, "01 03 02 F8 00", {text("CH1", "错误")}, -2048},
    {"Ch1FaultMarkTicked", 2, true, "01 03 02 F8 00", {text("CH1", "错误")}, -2048},
    {"Ch1HundredthsNoColour", 2, true, "01 03 02 09 D0", {text("CH1", "25.12")}, 2512},
    {"Ch2Tenths", 3, false, "01 03 02 FF F6", {text("CH2", "-1")}, -10},
    {"Ch2Hundredths", 3, true, "01 03 02 00 05", {text("CH2", "0.05")}, 5},
    // Both channels; with temp_High the calibration colour, red outside 24.95..25.05.
    {"BothInsideAndOutside",
     6,
     true,
     "01 03 04 09 C3 09 D0",
     {text("CH1", "24.99", Colour::ButtonText), text("CH2", "25.12", Colour::Red)},
     2512},
    {"BothOnTheEdges",
     6,
     true,
     "01 03 04 09 BF 09 C9",
     {text("CH1", "24.95", Colour::ButtonText), text("CH2", "25.05", Colour::ButtonText)},
     2505},
    {"BothJustOutside",
     6,
     true,
     "01 03 04 09 BE 09 CA",
     {text("CH1", "24.94", Colour::Red), text("CH2", "25.06", Colour::Red)},
     2506},
    {"BothClearColoursUnchanged",
     6,
     false,
     "01 03 04 00 FA 01 04",
     {text("CH1", "25"), text("CH2", "26")},
     260},
    {"BothFaultKeepsColour",
     6,
     true,
     "01 03 04 F8 00 09 C4",
     {text("CH1", "错误"), text("CH2", "25", Colour::ButtonText)},
     2500},
    // A one-register reply carries no second register: its CRC is not shown as CH2.
    {"BothOneRegisterLeavesCh2", 6, true, "01 03 02 09 C4", {text("CH1", "25", Colour::ButtonText)}, 2500},
    {"BothFiveBytesDecodeNothing", 6, false, "01 03 00", {}, kEarlierNums},
    // Unsigned values leave Nums alone.
    {"HardwareId", 7, false, "01 03 02 FF FF", {text("random_ID", "65535")}, kEarlierNums},
    {"StationAddress", 9, false, "01 03 02 01 2C", {text("fhGPRSaddr", "300")}, kEarlierNums},
    {"BValue1Unsigned", 20, false, "01 03 02 F0 60", {text("Array_type_CH1", "61536")}, kEarlierNums},
    {"BValue2", 21, false, "01 03 02 0F 6E", {text("Array_type_CH2", "3950")}, kEarlierNums},
    {"BothBValues",
     28,
     false,
     "01 03 04 0F 6E F0 60",
     {text("Array_type_CH1", "3950"), text("Array_type_CH2", "61536")},
     kEarlierNums},
    {"Resistance1", 50, false, "01 03 02 27 10", {text("RES0", "10000")}, kEarlierNums},
    {"Resistance2", 51, false, "01 03 02 00 64", {text("RES1", "100")}, kEarlierNums},
    {"BothResistances",
     58,
     false,
     "01 03 04 27 10 00 64",
     {text("RES0", "10000"), text("RES1", "100")},
     kEarlierNums},
    {"BothResistancesOneRegister", 58, false, "01 03 02 27 10", {text("RES0", "10000")}, kEarlierNums},
    // Module temperature: "错误" for the fault mark, always tenths.
    {"ModuleTemperature", 8, false, "01 03 02 00 FD", {text("NtcTemp", "25.3")}, 253},
    {"ModuleTemperatureTickedStaysTenths", 8, true, "01 03 02 00 FD", {text("NtcTemp", "25.3")}, 253},
    {"ModuleTemperatureFault", 8, false, "01 03 02 F8 00", {text("NtcTemp", "错误")}, -2048},
    // Offsets: no fault mark, always tenths.
    {"Offset1", 31, false, "01 03 02 FF F6", {text("just1", "-1")}, -10},
    {"Offset1NoFaultMark", 31, false, "01 03 02 F8 00", {text("just1", "-204.8")}, -2048},
    {"Offset2", 32, false, "01 03 02 00 05", {text("just2", "0.5")}, 5},
    {"Offset2Ticked", 32, true, "01 03 02 00 05", {text("just2", "0.5")}, 5},
    {"BothOffsets", 39, false, "01 03 04 FF F6 00 05", {text("just1", "-1"), text("just2", "0.5")}, 5},
    {"BothOffsetsOneRegister", 39, false, "01 03 02 FF F6", {text("just1", "-1")}, -10},
    // List positions: the register's low byte; a position beyond the list selects nothing.
    {"Baud9600", 10, false, "01 03 02 00 05", {select("bt", 5)}, kEarlierNums},
    {"Baud43000LeftToTheList", 10, false, "01 03 02 00 08", {select("bt", 8)}, kEarlierNums},
    {"BaudLast", 10, false, "01 03 02 00 0B", {select("bt", 11)}, kEarlierNums},
    {"BaudBeyondList", 10, false, "01 03 02 00 0C", {}, kEarlierNums},
    {"BaudLowByteOnly", 10, false, "01 03 02 01 05", {select("bt", 5)}, kEarlierNums},
    {"StopBits", 40, false, "01 03 02 00 02", {select("usart_stop", 2)}, kEarlierNums},
    {"StopBitsBeyondList", 40, false, "01 03 02 00 03", {}, kEarlierNums},
    {"Parity", 41, false, "01 03 02 00 01", {select("usart_PS", 1)}, kEarlierNums},
    {"ParityBeyondList", 41, false, "01 03 02 00 03", {}, kEarlierNums},
    {"ParityNoData", 41, false, "01 03 00", {}, kEarlierNums},
    // Codes that decode nothing: the echo of a write, an unknown code.
    {"WriteSingleEcho", 0, false, "01 06 02 58 0F 6E", {}, kEarlierNums},
    {"WriteMultipleEcho", 0, false, "01 10 01 F4 00 02", {}, kEarlierNums},
    {"UnknownCode", 99, false, "01 03 02 00 FD", {}, kEarlierNums},
};

class Replies : public ::testing::TestWithParam<ReplyRow> {};

} // namespace

TEST_P(Replies, DecodeByPendingCmdAndLogTheFrame)
{
    const ReplyRow& row = GetParam();
    const QByteArray frame = framed(row.message);
    // kEarlierNums goes in as the previous value, so rows that expect it back prove that the
    // decode left Nums alone, which a start value of 0 could not tell from a reading of zero.
    const DecodedReply reply = decodeReply(frame, row.pendingCmd, row.tempHigh, kEarlierNums);
    EXPECT_TRUE(reply.accepted);
    EXPECT_EQ(shownIn(reply, kC), row.updates);
    // An exact comparison of floats is right here: the values are integers of at most 16 bits,
    // which a float holds without rounding.
    EXPECT_EQ(reply.nums, row.nums);
    EXPECT_EQ(reply.monitorLines, QStringList{receivedLine(frame)});
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ReplyDecoder, Replies, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyDecoder, MonitorLineIsTheWholeFrameBelowItsLabel)
{
    // The frame is written out with its CRC, 79 C5, and so is the expected line, so this case
    // depends neither on framed nor on GetHEXString in the way receivedLine does.
    const DecodedReply reply = decodeReply(hexBytes("01 03 02 00 FD 79 C5"), 2, false, 0);
    EXPECT_EQ(reply.monitorLines, QStringList{QStringLiteral("接收: \r\n01 03 02 00 FD 79 C5")});
}

TEST(ReplyDecoder, DecimalSeparatorOfTheLocale)
{
    // decodeReply takes no locale, so the separator appears only when the update is turned into
    // text. FF FB is -5, in tenths -0,5 in French. The unsigned 65535 must stay without a group
    // separator, which German would otherwise write as 65.535.
    const struct {
        qint32 pendingCmd;
        bool tempHigh;
        const char* message;
        QLocale locale;
        QVector<Shown> updates;
    } cases[] = {
        {2, false, "01 03 02 00 FD", kGerman, {text("CH1", "25,3")}},
        {6,
         true,
         "01 03 04 09 C3 09 D0",
         kFrench,
         {text("CH1", "24,99", Colour::ButtonText), text("CH2", "25,12", Colour::Red)}},
        {31, false, "01 03 02 F8 00", kGerman, {text("just1", "-204,8")}},
        {8, false, "01 03 02 FF FB", kFrench, {text("NtcTemp", "-0,5")}},
        {7, false, "01 03 02 FF FF", kGerman, {text("random_ID", "65535")}},
    };
    for (const auto& c : cases) {
        const QByteArray frame = framed(c.message);
        EXPECT_EQ(shownIn(decodeReply(frame, c.pendingCmd, c.tempHigh, 0), c.locale), c.updates)
            << c.message << " in " << c.locale.name().toStdString();
    }
}

// Exception replies decode nothing, whatever is pending, and name their code under the frame.
TEST(ReplyDecoder, ExceptionRepliesAreLoggedNotDecoded)
{
    // An exception reply carries the request's function code with the top bit set: 83 answers
    // function 03, 86 answers 06 and 90 answers 10. Codes without a known meaning are logged by
    // number alone. In "01 83" the CRC follows the function code directly, and its first byte must
    // not be taken for an exception code. The last row has extra bytes that code 2 would otherwise
    // show as a temperature.
    const struct {
        const char* message;
        const char* line;
    } cases[] = {
        {"01 83 01", "异常应答: 功能码 83, 异常码 01 (非法功能)"},
        {"01 83 02", "异常应答: 功能码 83, 异常码 02 (非法数据地址)"},
        {"01 86 03", "异常应答: 功能码 86, 异常码 03 (非法数据值)"},
        {"01 90 04", "异常应答: 功能码 90, 异常码 04 (从站设备故障)"},
        {"01 83 05", "异常应答: 功能码 83, 异常码 05 (已确认, 处理需要较长时间)"},
        {"01 83 06", "异常应答: 功能码 83, 异常码 06 (从站设备忙)"},
        {"01 83 07", "异常应答: 功能码 83, 异常码 07"}, // no words for a negative acknowledge
        {"01 83 08", "异常应答: 功能码 83, 异常码 08 (存储奇偶性差错)"},
        {"01 83 09", "异常应答: 功能码 83, 异常码 09"},
        {"01 83 0A", "异常应答: 功能码 83, 异常码 0A (网关路径不可用)"},
        {"01 83 0B", "异常应答: 功能码 83, 异常码 0B (网关目标设备无响应)"},
        {"01 83 0C", "异常应答: 功能码 83, 异常码 0C"},
        {"01 83", "异常应答: 功能码 83, 无异常码"},
        {"01 83 02 00 FD", "异常应答: 功能码 83, 异常码 02 (非法数据地址)"}, // bytes that would read as 25.3
    };
    for (const auto& c : cases) {
        const QByteArray frame = framed(c.message);
        // Codes 2, 6, 10 and 31 cover a temperature, the pair of channels, a list position and an
        // offset, each of which would update a field on a normal reply; 0 is the code of a write.
        for (const qint32 pendingCmd : {2, 6, 10, 31, 0}) {
            const DecodedReply reply = decodeReply(frame, pendingCmd, true, kEarlierNums);
            EXPECT_TRUE(reply.accepted) << c.message;
            EXPECT_TRUE(reply.updates.isEmpty()) << c.message << " under " << pendingCmd;
            EXPECT_EQ(reply.nums, kEarlierNums) << c.message << " under " << pendingCmd;
            // The order matters: the raw frame comes first and its explanation second.
            EXPECT_EQ(reply.monitorLines, (QStringList{receivedLine(frame), QString::fromUtf8(c.line)}))
                << c.message;
        }
    }
}

// Frames shorter than two bytes or with a wrong CRC: nothing shown, nothing logged, Nums kept.
TEST(ReplyDecoder, DroppedFrames)
{
    const QByteArray good = framed("01 03 02 00 FD");
    QByteArray wrongCrc = good;
    // Changes one bit of the last CRC byte and leaves the data correct.
    wrongCrc[wrongCrc.size() - 1] = char(wrongCrc.back() ^ 0x01);
    QByteArray wrongData = good;
    // Index 4 is the low data byte, FD in the good frame. It becomes FE under the old CRC, so a
    // decoder that skipped the check would show 25.4.
    wrongData[4] = char(0xFE);
    // FF FF is the right CRC for no bytes at all and is still refused as a frame. Two replies
    // joined fail because the CRC running over the first one and its own CRC ends at 0, not at the
    // starting value FFFF, so the second CRC no longer fits. The truncated reply ends in FD and
    // the low CRC byte, which are then read as its CRC.
    const struct {
        const char* name;
        QByteArray frame;
    } cases[] = {
        {"NoBytes", QByteArray()},
        {"OneByte", hexBytes("01")},
        {"TwoBytesCrcOfNothing", hexBytes("FF FF")},
        {"WrongCrc", wrongCrc},
        {"WrongData", wrongData},
        {"TwoRepliesJoined", good + good},
        {"TruncatedReply", good.chopped(1)},
    };
    for (const auto& c : cases) {
        // Code 2 would decode the intact frame to 25.3 in CH1, so an empty update list here comes
        // from the dropped frame and not from a code that decodes nothing.
        const DecodedReply reply = decodeReply(c.frame, 2, false, kEarlierNums);
        EXPECT_FALSE(reply.accepted) << c.name;
        EXPECT_TRUE(reply.updates.isEmpty()) << c.name;
        EXPECT_TRUE(reply.monitorLines.isEmpty()) << c.name;
        // Nums must come back as it was passed in, so that a dropped frame does not disturb the
        // value left by the last good reply.
        EXPECT_EQ(reply.nums, kEarlierNums) << c.name;
    }
}
