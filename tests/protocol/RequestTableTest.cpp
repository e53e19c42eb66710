/*
 * Presses buttons through composeRequest, which turns a button name, the current fields and a
 * locale into a Request, and checks what comes back: the frame text, the pending command, the
 * field changes or a refusal. The frames follow the Modbus RTU layout, with station, function and
 * data written as hex text. composeRequest hands its field changes back as data, so a test that
 * presses several buttons has to apply them before the next press. Three tables drive
 * parameterised suites for normal presses, complete wire frames and refused input. Single tests
 * cover check order, range edges and locales.
 */
#include "protocol/RequestTable.h"
#include "protocol/FrameCodec.h"
#include "tests/protocol/FakeFields.h"
#include "tests/support/Frames.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using Kind = FieldChange::Kind;

// Lets EXPECT_EQ compare whole change lists. QVector compares element by element, so the order of
// the changes counts as well as their content.
bool operator==(const FieldChange& a, const FieldChange& b)
{
    return a.field == b.field && a.kind == b.kind && a.text == b.text;
}

// gtest calls this when a change list differs; a cleared selection has no text to show, so it
// prints as "unselected".
void PrintTo(const FieldChange& change, std::ostream* os)
{
    *os << change.field.toStdString()
        << (change.kind == Kind::SetText ? " = \"" + change.text.toStdString() + "\"" : " unselected");
}

namespace {

// Passed explicitly so that the results do not depend on the locale of the machine. The C locale
// takes a decimal point, the German one a decimal comma.
const QLocale kC = QLocale::c();
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Expected change that puts a new text into a box.
FieldChange text(const char* field, const char* value)
{
    return {field, Kind::SetText, value};
}
// Expected change that leaves a list without a selection; its text stays empty, and operator==
// compares that too.
FieldChange unselect(const char* field)
{
    return {field, Kind::ClearSelection, {}};
}

// A panel filled in the way a technician leaves it, station 17 so that the address byte stands out.
FakeFields filledPanel()
{
    // temp_High is left alone here; tests that depend on it tick or clear it themselves.
    FakeFields fields;
    // The values are easy to tell apart in a frame: 17 is 11 hex, -1 in tenths is -10 or FF F6,
    // 0.5 is 00 05, 3950 is 0F 6E, -4000 is F0 60 and 300 is 01 2C. The list positions 5, 2 and 1
    // go out as they are.
    fields.setText("Slaveaddr", "17")
        .setText("just1", "-1")
        .setText("just2", "0.5")
        .setText("Array_type_CH1", "3950")
        .setText("Array_type_CH2", "-4000")
        .setText("fhGPRSaddr", "300")
        .select("bt", 5)
        .select("usart_PS", 2)
        .select("usart_stop", 1);
    return fields;
}

// One row per button of the panels, in table order.
struct ButtonRow {
    const char* button;
    const char* frameText;       // empty for the Reset buttons
    const char* tickedFrameText; // with temp_High ticked; nullptr: the same
    // Reads carry a non-zero number and writes carry 0. The Reset buttons carry nothing, which
    // differs from 0 because it means the pending command is left alone.
    std::optional<qint32> pendingCmd;
    // Exact and in order. Where a read blanks its boxes, some get a single space and others an
    // empty text, and the two are not interchangeable here. Writes change nothing.
    QVector<FieldChange> changes;
};

// Command19 shows the longest form: station 11, function 10, start address 01 F4, two registers,
// four data bytes, then FF F6 and 00 05 from just1 and just2. In the first three rows temp_High
// moves the start address from 28 to 3C; the other rows must ignore it. The row order is itself
// checked against requestButtons().
const ButtonRow kButtons[] = {
    {"Command8", "11 03 00 28 00 01", "11 03 00 3C 00 01", 2, {text("CH1", " ")}},
    {"Command9", "11 03 00 29 00 01", "11 03 00 3D 00 01", 3, {text("CH2", " ")}},
    {"Command12", "11 03 00 28 00 02", "11 03 00 3C 00 02", 6, {text("CH1", " "), text("CH2", " ")}},
    {"Command3", "11 06 01 F4 FF F6", nullptr, 0, {}},
    {"Command2", "11 03 01 F4 00 01", nullptr, 31, {text("just1", " ")}},
    {"Command13", "11 06 01 F5 00 05", nullptr, 0, {}},
    {"Command14", "11 03 01 F5 00 01", nullptr, 32, {text("just2", " ")}},
    {"Command19", "11 10 01 F4 00 02 04 FF F6 00 05", nullptr, 0, {}},
    {"Command22", "11 03 01 F4 00 02", nullptr, 39, {text("just1", " "), text("just2", " ")}},
    {"Command24", "", nullptr, std::nullopt, {text("just1", "0"), text("just2", "0")}},
    {"Command26", "11 06 02 58 0F 6E", nullptr, 0, {}},
    {"Command27", "11 03 02 58 00 01", nullptr, 20, {text("Array_type_CH1", "")}},
    {"Command41", "11 06 02 59 F0 60", nullptr, 0, {}},
    {"Command40", "11 03 02 59 00 01", nullptr, 21, {text("Array_type_CH2", "")}},
    {"Command55", "11 10 02 58 00 02 04 0F 6E F0 60", nullptr, 0, {}},
    {"Command54", "11 03 02 58 00 02", nullptr, 28, {text("Array_type_CH1", ""), text("Array_type_CH2", "")}},
    {"Command56",
     "",
     nullptr,
     std::nullopt,
     {text("Array_type_CH1", "3950"), text("Array_type_CH2", "3950")}},
    {"Command21", "11 06 00 01 01 2C", nullptr, 0, {}},
    {"Command20", "11 03 00 01 00 01", nullptr, 9, {text("fhGPRSaddr", " ")}},
    {"Command6", "11 06 00 03 00 05", nullptr, 0, {}},
    {"Command7", "11 03 00 03 00 01", nullptr, 10, {}},
    {"Command25", "11 03 00 20 00 01", nullptr, 8, {}},
    {"Command58", "11 03 00 21 00 01", nullptr, 7, {}},
    {"Command70", "11 03 00 50 00 01", nullptr, 50, {text("RES0", "")}},
    {"Command69", "11 03 00 51 00 01", nullptr, 51, {text("RES1", "")}},
    {"Command66", "11 03 00 50 00 02", nullptr, 58, {text("RES0", ""), text("RES1", "")}},
    {"Command60", "11 06 00 09 00 02", nullptr, 0, {}},
    {"Command57", "11 03 00 09 00 01", nullptr, 41, {unselect("usart_PS")}},
    {"Command64", "11 06 00 08 00 01", nullptr, 0, {}},
    {"Command65", "11 03 00 08 00 01", nullptr, 40, {unselect("usart_stop")}},
};

// Names the row by its button in failure output instead of dumping its bytes.
void PrintTo(const ButtonRow& row, std::ostream* os)
{
    *os << row.button;
}

class EveryButton : public ::testing::TestWithParam<ButtonRow> {};

} // namespace

// Guards completeness as well as order: a button added to the request table without a row in
// kButtons fails here, so it cannot go untested unnoticed.
TEST(RequestTable, ListsEveryButtonInTableOrder)
{
    QStringList expected;
    for (const ButtonRow& row : kButtons)
        expected << row.button;
    EXPECT_EQ(requestButtons(), expected);
}

TEST_P(EveryButton, FrameTextPendingCmdAndChanges)
{
    const ButtonRow& row = GetParam();
    // Both states run for all rows, so a row with nullptr also proves that temp_High has no
    // influence on that button.
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "temp_High ticked" : "temp_High clear");
        // Built anew for each pass, so nothing carries over from the previous one.
        FakeFields fields = filledPanel();
        fields.tick("temp_High", ticked);
        const Request request = composeRequest(row.button, fields, kC);
        const char* frameText = ticked && row.tickedFrameText ? row.tickedFrameText : row.frameText;
        EXPECT_EQ(request.button, row.button);
        // Whether a request sends is derived from the expected text: an empty frame means nothing
        // goes out.
        EXPECT_EQ(request.sends, *frameText != '\0');
        EXPECT_EQ(request.frameText, frameText);
        // Compares two optionals, so a missing command and a command of 0 count as different.
        EXPECT_EQ(request.pendingCmd, row.pendingCmd);
        EXPECT_EQ(request.changes, row.changes);
        EXPECT_FALSE(request.refusal.has_value());
    }
}

// The button name becomes the end of the test name, so it must be unique and consist of characters
// gtest accepts there.
INSTANTIATE_TEST_SUITE_P(RequestTable, EveryButton, ::testing::ValuesIn(kButtons),
                         [](const auto& info) { return std::string(info.param.button); });

// An unknown name is not treated as refused input: the result is an idle request without a
// message.
TEST(RequestTable, UnknownButtonDoesNothing)
{
    const Request request = composeRequest("Command99", filledPanel(), kC);
    EXPECT_FALSE(request.sends);
    EXPECT_FALSE(request.pendingCmd.has_value());
    EXPECT_TRUE(request.changes.isEmpty());
    EXPECT_FALSE(request.refusal.has_value());
}

// The Reset buttons build no frame, so they must still work while Slaveaddr holds text that makes
// a sending button such as Command3 refuse.
TEST(RequestTable, ResetButtonsIgnoreABadStationAddress)
{
    FakeFields fields = filledPanel();
    fields.setText("Slaveaddr", "abc");
    for (const char* button : {"Command24", "Command56"}) {
        const Request request = composeRequest(button, fields, kC);
        EXPECT_FALSE(request.refusal.has_value()) << button;
        EXPECT_EQ(request.changes.size(), 2) << button;
    }
}

namespace {

// Frames on the wire, CRC included, from the documented examples of the panels.
struct WireRow {
    const char* name;
    QVector<std::pair<const char*, const char*>> texts; // boxes that differ from an empty panel
    // -1 leaves the list unselected; 0 is a real choice, the first entry.
    int btPosition;
    QVector<const char*> buttons; // pressed in order; the last one's frame is checked
    const char* wire;
};

// ResetThenWriteB shows why the changes must be applied between presses: Array_type_CH1 starts at
// 12, Command56 sets it to 3950, and Command26 then sends 0F 6E. Without that step the word would
// be 00 0C. WriteBaudNotSupported shows that position 0 is sent as 00 00 and not taken for a
// missing selection. The last two bytes of each frame are the CRC.
const WireRow kWire[] = {
    {"ReadCh1", {{"Slaveaddr", "1"}}, -1, {"Command8"}, "01 03 00 28 00 01 04 02"},
    {"ReadBothChannels", {{"Slaveaddr", "1"}}, -1, {"Command12"}, "01 03 00 28 00 02 44 03"},
    {"WriteOffsetMinusOne",
     {{"Slaveaddr", "1"}, {"just1", "-1"}},
     -1,
     {"Command3"},
     "01 06 01 F4 FF F6 08 72"},
    {"WriteBothOffsets",
     {{"Slaveaddr", "1"}, {"just1", "0.5"}, {"just2", "-0.5"}},
     -1,
     {"Command19"},
     "01 10 01 F4 00 02 04 00 05 FF FB E0 FA"},
    {"WriteStationAddress300",
     {{"Slaveaddr", "1"}, {"fhGPRSaddr", "300"}},
     -1,
     {"Command21"},
     "01 06 00 01 01 2C D8 47"},
    {"WriteBaudNotSupported", {{"Slaveaddr", "1"}}, 0, {"Command6"}, "01 06 00 03 00 00 79 CA"},
    {"ResetThenWriteB",
     {{"Slaveaddr", "1"}, {"Array_type_CH1", "12"}},
     -1,
     {"Command56", "Command26"},
     "01 06 02 58 0F 6E 8D BD"},
    // The two "读取所有" of the offsets and B values address the station in Slaveaddr like every other
    // button; station 0 gives the broadcast frames.
    {"ReadAllOffsetsStation1", {{"Slaveaddr", "1"}}, -1, {"Command22"}, "01 03 01 F4 00 02 84 05"},
    {"ReadAllBValuesStation1", {{"Slaveaddr", "1"}}, -1, {"Command54"}, "01 03 02 58 00 02 44 60"},
    {"ReadAllOffsetsStation0", {{"Slaveaddr", "0"}}, -1, {"Command22"}, "00 03 01 F4 00 02 85 D4"},
    {"ReadAllBValuesStation0", {{"Slaveaddr", "0"}}, -1, {"Command54"}, "00 03 02 58 00 02 45 B1"},
};

void PrintTo(const WireRow& row, std::ostream* os)
{
    *os << row.name;
}

class WireFrames : public ::testing::TestWithParam<WireRow> {};

} // namespace

TEST_P(WireFrames, ComeOutByteForByte)
{
    const WireRow& row = GetParam();
    // Starts from empty fields, not from filledPanel, so a row has to name all the boxes its
    // buttons read.
    FakeFields fields;
    for (const auto& [field, value] : row.texts)
        fields.setText(field, value);
    fields.select("bt", row.btPosition);
    // Declared outside the loop because the request of the last press is the one checked below.
    Request request;
    for (const char* button : row.buttons) {
        request = composeRequest(button, fields, kC);
        fields.apply(request.changes);
    }
    // Stops here if the press was refused and shows the refusal message, which says more than a
    // mismatch of bytes would.
    ASSERT_TRUE(request.sends) << (request.refusal ? request.refusal->message.toStdString() : "");
    // framed() supplies the checksum, so this covers the frame text and the CRC together.
    EXPECT_EQ(framed(request.frameText), hexBytes(row.wire));
}

INSTANTIATE_TEST_SUITE_P(RequestTable, WireFrames, ::testing::ValuesIn(kWire),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Input that is refused: a message box, nothing changed, nothing sent, PendingCmd left as it was.
struct RefusedRow {
    const char* name;
    const char* button;
    const char* field; // set to value on the filled panel; a list when value is nullptr (unselected)
    const char* value;
    const char* message;
    // True unless a row says otherwise, so just the three list rows at the end of kRefused have to
    // spell it out.
    bool informationIcon = true;
};

// The numbers sit just outside the limits: 3276.8 in tenths is 32768, one above the signed range,
// and -3276.9 is -32769, one below it. 1e3 would be in range as a number, so that row pins that
// exponent notation itself is refused. The blank texts are what a read leaves in the box, so
// writing straight after a read is refused too.
const RefusedRow kRefused[] = {
    // The station address in Slaveaddr: whole, 0..255; 256 would be the broadcast address 00.
    {"StationEmpty", "Command8", "Slaveaddr", "", "站地址必须是 0 到 255 之间的整数"},
    {"StationBlank", "Command7", "Slaveaddr", " ", "站地址必须是 0 到 255 之间的整数"},
    {"StationLetters", "Command3", "Slaveaddr", "abc", "站地址必须是 0 到 255 之间的整数"},
    {"StationFraction", "Command2", "Slaveaddr", "1.5", "站地址必须是 0 到 255 之间的整数"},
    {"Station256", "Command8", "Slaveaddr", "256", "站地址必须是 0 到 255 之间的整数"},
    {"StationNegative", "Command12", "Slaveaddr", "-1", "站地址必须是 0 到 255 之间的整数"},
    {"StationHex", "Command58", "Slaveaddr", "0x10", "站地址必须是 0 到 255 之间的整数"},
    {"Station256ReadAllOffsets", "Command22", "Slaveaddr", "256", "站地址必须是 0 到 255 之间的整数"},
    {"Station256ReadAllBValues", "Command54", "Slaveaddr", "256", "站地址必须是 0 到 255 之间的整数"},
    // Offsets: ten times the value must fit a signed 16-bit word.
    {"Offset1BlankAfterRead", "Command3", "just1", " ", "CH1偏移值必须是 -3276.8 到 3276.7 之间的数"},
    {"Offset1EmptyWriteAll", "Command19", "just1", "", "CH1偏移值必须是 -3276.8 到 3276.7 之间的数"},
    {"Offset2LettersWriteAll", "Command19", "just2", "abc", "CH2偏移值必须是 -3276.8 到 3276.7 之间的数"},
    {"Offset2Exponent", "Command13", "just2", "1e3", "CH2偏移值必须是 -3276.8 到 3276.7 之间的数"},
    {"Offset1TooHigh", "Command3", "just1", "3276.8", "CH1偏移值必须是 -3276.8 到 3276.7 之间的数"},
    {"Offset1TooLow", "Command3", "just1", "-3276.9", "CH1偏移值必须是 -3276.8 到 3276.7 之间的数"},
    // B values: rounded, they must fit sixteen bits, signed or as a read shows them.
    {"BValue1TooHigh", "Command26", "Array_type_CH1", "65536", "CH1传感器B值必须是 -32768 到 65535 之间的数"},
    {"BValue2TooLow", "Command55", "Array_type_CH2", "-32769", "CH2传感器B值必须是 -32768 到 65535 之间的数"},
    {"BValue2EmptyAfterRead", "Command41", "Array_type_CH2", "",
     "CH2传感器B值必须是 -32768 到 65535 之间的数"},
    // The new station address: whole, 0..65535.
    {"NewStationTooHigh", "Command21", "fhGPRSaddr", "65536", "新站地址必须是 0 到 65535 之间的整数"},
    {"NewStationNegative", "Command21", "fhGPRSaddr", "-1", "新站地址必须是 0 到 65535 之间的整数"},
    {"NewStationFraction", "Command21", "fhGPRSaddr", "1.5", "新站地址必须是 0 到 65535 之间的整数"},
    {"NewStationBlankAfterRead", "Command21", "fhGPRSaddr", " ", "新站地址必须是 0 到 65535 之间的整数"},
    // The lists: no selection, no request; this message has no icon.
    {"NoBaudSelected", "Command6", "bt", nullptr, "请先选择\r\n", false},
    {"NoParitySelected", "Command60", "usart_PS", nullptr, "请先选择\r\n", false},
    {"NoStopBitsSelected", "Command64", "usart_stop", nullptr, "请先选择\r\n", false},
};

void PrintTo(const RefusedRow& row, std::ostream* os)
{
    *os << row.name;
}

class RefusedInput : public ::testing::TestWithParam<RefusedRow> {};

} // namespace

TEST_P(RefusedInput, ShowsAMessageAndSendsNothing)
{
    const RefusedRow& row = GetParam();
    FakeFields fields = filledPanel();
    // Tests the pointer, not the text: "" is a value to type into the box, while nullptr asks for
    // the list to be unselected.
    if (row.value)
        fields.setText(row.field, row.value);
    else
        fields.select(row.field, -1);
    const Request request = composeRequest(row.button, fields, kC);
    // Must be an ASSERT, since the next lines dereference the refusal.
    ASSERT_TRUE(request.refusal.has_value());
    EXPECT_EQ(request.refusal->message, QString::fromUtf8(row.message));
    EXPECT_EQ(request.refusal->informationIcon, row.informationIcon);
    EXPECT_FALSE(request.sends);
    EXPECT_TRUE(request.frameText.isEmpty());
    // Stays unset instead of 0, so a refused press does not disturb a reply still being waited
    // for.
    EXPECT_FALSE(request.pendingCmd.has_value());
    EXPECT_TRUE(request.changes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(RequestTable, RefusedInput, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// Both inputs are bad at once, so the message reveals which check comes first.
TEST(RequestTable, SelectionIsCheckedBeforeTheStationAddress)
{
    FakeFields fields = filledPanel();
    fields.setText("Slaveaddr", "abc").select("bt", -1);
    const Request request = composeRequest("Command6", fields, kC);
    ASSERT_TRUE(request.refusal.has_value());
    EXPECT_EQ(request.refusal->message, "请先选择\r\n");
}

TEST(RequestTable, ValuesAtTheEdgesOfTheirRanges)
{
    // Accepted values at or near the limits. Spaces and a plus sign are allowed, and 3.0 counts as
    // whole although 1.5 does not. 1.25 gives 12.5 tenths and goes out as 12 (00 0C); -0.25 gives
    // -2.5 and goes out as -2 (FF FE), so neither half is rounded away from zero. For B values
    // -4000 and 61536 share the word F0 60.
    const struct {
        const char* button;
        const char* field;
        const char* value;
        const char* frameText;
    } cases[] = {
        {"Command8", "Slaveaddr", "255", "FF 03 00 28 00 01"},
        {"Command8", "Slaveaddr", "0", "00 03 00 28 00 01"},
        {"Command8", "Slaveaddr", " +7 ", "07 03 00 28 00 01"},
        {"Command8", "Slaveaddr", "3.0", "03 03 00 28 00 01"},
        {"Command3", "just1", "3276.7", "11 06 01 F4 7F FF"},
        {"Command3", "just1", "-3276.8", "11 06 01 F4 80 00"},
        {"Command3", "just1", "1.25", "11 06 01 F4 00 0C"},
        {"Command3", "just1", "-0.25", "11 06 01 F4 FF FE"},
        {"Command26", "Array_type_CH1", "32767", "11 06 02 58 7F FF"},
        {"Command26", "Array_type_CH1", "-32768", "11 06 02 58 80 00"},
        {"Command26", "Array_type_CH1", "-1", "11 06 02 58 FF FF"},
        {"Command26", "Array_type_CH1", "61536", "11 06 02 58 F0 60"}, // as a read shows -4000
        {"Command21", "fhGPRSaddr", "65535", "11 06 00 01 FF FF"},
        {"Command21", "fhGPRSaddr", "0", "11 06 00 01 00 00"},
    };
    for (const auto& c : cases) {
        // A new panel per case keeps the bad or extreme value of one case out of the next.
        FakeFields fields = filledPanel();
        fields.setText(c.field, c.value);
        EXPECT_EQ(composeRequest(c.button, fields, kC).frameText, c.frameText) << c.field << " = " << c.value;
    }
}

TEST(RequestTable, DecimalCommaOfTheLocale)
{
    FakeFields fields = filledPanel();
    // The German locale must accept both spellings: 0,5 becomes 00 05 and -0.5, with a point,
    // becomes FF FB.
    fields.setText("just1", "0,5").setText("just2", "-0.5");
    EXPECT_EQ(composeRequest("Command19", fields, kGerman).frameText, "11 10 01 F4 00 02 04 00 05 FF FB");

    // The same fields under the C locale fail at just1, because a comma is not a decimal sign
    // there.
    const Request refused = composeRequest("Command19", fields, kC);
    ASSERT_TRUE(refused.refusal.has_value());
    EXPECT_EQ(refused.refusal->message, "CH1偏移值必须是 -3276.8 到 3276.7 之间的数");

    // Out of range in either locale. The point of this step is the message, whose limits must be
    // written with the decimal comma.
    fields.setText("just1", "99999");
    const Request german = composeRequest("Command3", fields, kGerman);
    ASSERT_TRUE(german.refusal.has_value());
    EXPECT_EQ(german.refusal->message, "CH1偏移值必须是 -3276,8 到 3276,7 之间的数");
}

TEST(RequestTable, TwoArgumentFormReadsTheDefaultLocale)
{
    // A default-constructed QLocale takes the current default, which is kept here to be put back
    // at the end.
    const QLocale saved;
    QLocale::setDefault(kGerman);
    FakeFields fields = filledPanel();
    fields.setText("just1", "0,5");
    const QString german = composeRequest("Command3", fields).frameText;
    QLocale::setDefault(kC);
    const QString c = composeRequest("Command3", fields).frameText;
    // The default locale is shared by the whole process, so it is restored before the results are
    // checked and later tests see the old one.
    QLocale::setDefault(saved);
    EXPECT_EQ(german, "11 06 01 F4 00 05");
    // Under the C locale 0,5 is refused, which leaves the frame text empty; Qt treats a null and
    // an empty QString as equal.
    EXPECT_EQ(c, QString());
}
