#include "protocol/FrameCodec.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/Frames.h"

#include <QCheckBox>

namespace {

class frmMainRequests : public MainWindowFixture {
protected:
    void SetUp() override
    {
        sio.addPort(1);
        w = makeWindow();
        box("Slaveaddr")->setText("1");
        box("just1")->setText("-1");
        box("just2")->setText("0.5");
        box("Array_type_CH1")->setText("3950");
        box("Array_type_CH2")->setText("-1");
        box("fhGPRSaddr")->setText("300");
        combo("bt")->setCurrentIndex(5);
        combo("usart_PS")->setCurrentIndex(2);
        combo("usart_stop")->setCurrentIndex(2);
        for (const char* name : {"CH1", "CH2", "RES0", "RES1", "random_ID"})
            box(name)->setText("x");
    }

    QByteArray written() const { return sio.written(1); }
    QString lastMonitorEntry() const { return w->monitorText().section('\n', -3, -2); }
};

struct ButtonCase {
    const char* button;
    bool ticked;
    const char* text; // request as the table gives it, without CRC
    int pendingCmd;
    std::vector<std::pair<const char*, const char*>> cleared; // box -> text after the click
    std::vector<const char*> listsCleared;
};

const ButtonCase kButtons[] = {
    {"Command8", false, "01 03 00 28 00 01", 2, {{"CH1", " "}}, {}},
    {"Command8", true, "01 03 00 3C 00 01", 2, {{"CH1", " "}}, {}},
    {"Command9", false, "01 03 00 29 00 01", 3, {{"CH2", " "}}, {}},
    {"Command9", true, "01 03 00 3D 00 01", 3, {{"CH2", " "}}, {}},
    {"Command12", false, "01 03 00 28 00 02", 6, {{"CH1", " "}, {"CH2", " "}}, {}},
    {"Command12", true, "01 03 00 3C 00 02", 6, {{"CH1", " "}, {"CH2", " "}}, {}},
    {"Command3", false, "01 06 01 F4 FF F6", 0, {}, {}},
    {"Command2", false, "01 03 01 F4 00 01", 31, {{"just1", " "}}, {}},
    {"Command13", false, "01 06 01 F5 00 05", 0, {}, {}},
    {"Command14", false, "01 03 01 F5 00 01", 32, {{"just2", " "}}, {}},
    {"Command19", false, "01 10 01 F4 00 02 04 FF F6 00 05", 0, {}, {}},
    {"Command22", false, "01 03 01 F4 00 02", 39, {{"just1", " "}, {"just2", " "}}, {}},
    {"Command26", false, "01 06 02 58 0F 6E", 0, {}, {}},
    {"Command27", false, "01 03 02 58 00 01", 20, {{"Array_type_CH1", ""}}, {}},
    {"Command41", false, "01 06 02 59 FF FF", 0, {}, {}},
    {"Command40", false, "01 03 02 59 00 01", 21, {{"Array_type_CH2", ""}}, {}},
    {"Command55", false, "01 10 02 58 00 02 04 0F 6E FF FF", 0, {}, {}},
    {"Command54", false, "01 03 02 58 00 02", 28, {{"Array_type_CH1", ""}, {"Array_type_CH2", ""}}, {}},
    {"Command21", false, "01 06 00 01 01 2C", 0, {}, {}},
    {"Command20", false, "01 03 00 01 00 01", 9, {{"fhGPRSaddr", " "}}, {}},
    {"Command6", false, "01 06 00 03 00 05", 0, {}, {}},
    {"Command7", false, "01 03 00 03 00 01", 10, {}, {}},
    {"Command25", false, "01 03 00 20 00 01", 8, {}, {}},
    {"Command58", false, "01 03 00 21 00 01", 7, {}, {}},
    {"Command70", false, "01 03 00 50 00 01", 50, {{"RES0", ""}}, {}},
    {"Command69", false, "01 03 00 51 00 01", 51, {{"RES1", ""}}, {}},
    {"Command66", false, "01 03 00 50 00 02", 58, {{"RES0", ""}, {"RES1", ""}}, {}},
    {"Command60", false, "01 06 00 09 00 02", 0, {}, {}},
    {"Command57", false, "01 03 00 09 00 01", 41, {}, {"usart_PS"}},
    {"Command64", false, "01 06 00 08 00 02", 0, {}, {}},
    {"Command65", false, "01 03 00 08 00 01", 40, {}, {"usart_stop"}},
};

void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.button << (c.ticked ? " with temp_High ticked" : "");
}

// Each button on a window of its own, the panels filled as SetUp leaves them.
class frmMainButton : public frmMainRequests, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(frmMainButton, SendsItsFrameLogsItAndSetsItsCode)
{
    const ButtonCase& c = GetParam();
    open(0);
    w->findChild<QCheckBox*>("temp_High")->setChecked(c.ticked);
    sio.clearCalls();
    click(c.button);
    const QByteArray expected = framed(c.text);
    const auto writes = sio.callsNamed("sio_write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(GetHEXString(writes[0].data), GetHEXString(expected));
    EXPECT_EQ(lastMonitorEntry(), "发送: \n" + GetHEXString(expected));
    EXPECT_EQ(w->PendingCmd(), c.pendingCmd);
    for (const auto& [name, text] : c.cleared)
        EXPECT_EQ(box(name)->text(), text) << name;
    for (const char* list : c.listsCleared)
        EXPECT_EQ(combo(list)->currentIndex(), -1) << list;
    EXPECT_TRUE(messages.empty());
}

TEST_P(frmMainButton, WithThePortClosedFieldsAreStillClearedAndTheCodeSetButNothingIsSent)
{
    const ButtonCase& c = GetParam();
    w->findChild<QCheckBox*>("temp_High")->setChecked(c.ticked);
    click(c.button);
    EXPECT_EQ(sio.countOf("sio_write"), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "串口未打开!");
    EXPECT_EQ(messages[0].icon, QMessageBox::Information);
    EXPECT_EQ(messages[0].title, "KT70 调试软件");
    EXPECT_EQ(w->PendingCmd(), c.pendingCmd);
    for (const auto& [name, text] : c.cleared)
        EXPECT_EQ(box(name)->text(), text) << name;
    EXPECT_FALSE(w->monitorText().contains("发送"));
}

INSTANTIATE_TEST_SUITE_P(EveryButton, frmMainButton, ::testing::ValuesIn(kButtons),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) {
                             return std::string(info.param.button) + (info.param.ticked ? "Ticked" : "");
                         });

TEST_F(frmMainRequests, EachButtonSendsItsFrameByteForByte)
{
    open(0);
    struct Case {
        std::function<void()> setup;
        const char* button;
        const char* frame;
    };
    const Case cases[] = {
        {[] {}, "Command8", "01 03 00 28 00 01 04 02"},
        {[] {}, "Command12", "01 03 00 28 00 02 44 03"},
        {[] {}, "Command3", "01 06 01 F4 FF F6 08 72"},
        {[this] {
             box("just1")->setText("0.5");
             box("just2")->setText("-0.5");
         },
         "Command19", "01 10 01 F4 00 02 04 00 05 FF FB E0 FA"},
        {[] {}, "Command21", "01 06 00 01 01 2C D8 47"},
        {[this] { combo("bt")->setCurrentIndex(0); }, "Command6", "01 06 00 03 00 00 79 CA"},
        {[this] { click("Command56"); }, "Command26", "01 06 02 58 0F 6E 8D BD"},
        {[this] {
             box("Slaveaddr")->setText("7");
             box("Slaveaddr")->setText("1");
         },
         "Command22", "01 03 01 F4 00 02 84 05"},
        {[] {}, "Command54", "01 03 02 58 00 02 44 60"},
    };
    for (const Case& c : cases) {
        c.setup();
        sio.clearCalls();
        click(c.button);
        ASSERT_EQ(sio.callsNamed("sio_write").size(), 1u) << c.button;
        EXPECT_EQ(GetHEXString(sio.callsNamed("sio_write")[0].data), c.frame) << c.button;
    }
}

TEST_F(frmMainRequests, ResetButtonsFillTheirBoxesAndSendNothing)
{
    open(0);
    click("Command24");
    click("Command56");
    EXPECT_EQ(box("just1")->text(), "0");
    EXPECT_EQ(box("just2")->text(), "0");
    EXPECT_EQ(box("Array_type_CH1")->text(), "3950");
    EXPECT_EQ(box("Array_type_CH2")->text(), "3950");
    EXPECT_EQ(sio.countOf("sio_write"), 0);
    EXPECT_EQ(w->PendingCmd(), 0);
}

TEST_F(frmMainRequests, ASelectionGuardAsksForASelectionAndLeavesTheCodeAlone)
{
    open(0);
    click("Command2"); // PendingCmd 31
    for (const char* list : {"bt", "usart_PS", "usart_stop"})
        combo(list)->setCurrentIndex(-1);
    for (const char* button : {"Command6", "Command60", "Command64"}) {
        messages.clear();
        sio.clearCalls();
        click(button);
        EXPECT_EQ(sio.countOf("sio_write"), 0) << button;
        ASSERT_EQ(messages.size(), 1u) << button;
        EXPECT_EQ(messages[0].text, "请先选择\r\n");
        EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(messages[0].title, "KT70 调试软件");
        EXPECT_EQ(w->PendingCmd(), 31) << button;
    }
}

struct BadInputCase {
    const char* box;
    const char* text;
    const char* button;
};

const BadInputCase kBadInputs[] = {
    {"Slaveaddr", "abc", "Command8"},
    {"Slaveaddr", "256", "Command8"},
    {"Slaveaddr", "1.5", "Command25"},
    {"Slaveaddr", " ", "Command7"},
    {"just1", " ", "Command3"},
    {"just1", "3277", "Command3"},
    {"just2", "x", "Command19"},
    {"Array_type_CH1", "", "Command26"},
    {"Array_type_CH2", "70000", "Command41"},
    {"fhGPRSaddr", "65536", "Command21"},
    {"fhGPRSaddr", "2.5", "Command21"},
    {"fhGPRSaddr", "-1", "Command21"},
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.box << "=\"" << c.text << "\" then " << c.button;
}

// One refused input on a window of its own, with a request pending from before.
class frmMainBadInput : public frmMainRequests, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(frmMainBadInput, SendsNothingAndNamesTheField)
{
    const BadInputCase& c = GetParam();
    open(0);
    click("Command2"); // PendingCmd 31
    box(c.box)->setText(c.text);
    box("CH1")->setText("x");
    messages.clear();
    sio.clearCalls();
    click(c.button);
    EXPECT_EQ(sio.countOf("sio_write"), 0) << c.box << "=" << c.text;
    ASSERT_EQ(messages.size(), 1u) << c.box << "=" << c.text;
    EXPECT_EQ(messages[0].title, "KT70 调试软件");
    EXPECT_FALSE(messages[0].text.isEmpty());
    EXPECT_EQ(w->PendingCmd(), 31) << c.box << "=" << c.text;
    EXPECT_EQ(box("CH1")->text(), "x") << "nothing is cleared when the input is refused";
}

INSTANTIATE_TEST_SUITE_P(Refused, frmMainBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInputCase>& info) {
                             return std::string(info.param.box) + "_" + std::to_string(info.index);
                         });

TEST_F(frmMainRequests, BaudList43000BecomesThe9600Entry)
{
    combo("bt")->setCurrentIndex(8);
    EXPECT_EQ(combo("bt")->currentText(), "9600");
    combo("bt")->setCurrentText("43000");
    EXPECT_EQ(combo("bt")->currentText(), "9600");
}

} // namespace
