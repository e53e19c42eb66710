#include "base/Timer.h"
#include "protocol/FrameCodec.h"
#include "serial/cComm.h"
#include "tests/app/ScriptedModuleFixture.h"
#include "tests/support/Frames.h"

#include <QApplication>
#include <QCheckBox>
#include <QSignalSpy>

namespace {

// A read reply of station 1 carrying the given data bytes.
QByteArray readReply(const char* data)
{
    const QByteArray bytes = hexBytes(data);
    return framed(QByteArray("\x01\x03", 2) + char(bytes.size()) + bytes);
}

const QColor kRed(255, 0, 0);

// The window with a scripted module.
class frmMainReplies : public ScriptedModuleFixture {
protected:
    void SetUp() override { openWithModule(); }

    // Clicks a button with one more reply scripted and lets it arrive and be decoded.
    void request(const QString& button, const QByteArray& reply)
    {
        answers.push_back(reply);
        click(button);
        clock.advance(1000);
    }

    QColor textColour(const char* name) const { return box(name)->palette().color(QPalette::Text); }
    QStringList monitorLines() const { return w->monitorText().split('\n', Qt::SkipEmptyParts); }
    QString lastLines(int n) const { return monitorLines().mid(monitorLines().size() - n).join('|'); }
};

TEST_F(frmMainReplies, DecodingWaits300msAfterTheFrameIsComplete)
{
    QSignalSpy onComm(&w->comm(), &cComm::OnComm);
    answers.push_back(readReply("00 FD"));
    click("Command8");
    const qint64 sent = clock.now();
    ASSERT_TRUE(clock.advanceUntil([&] { return onComm.count() == 1; }, 1000));
    const qint64 complete = clock.now();
    EXPECT_GT(complete - sent, 100);
    clock.advance(299);
    EXPECT_EQ(box("CH1")->text(), " ");
    clock.advance(1);
    EXPECT_EQ(box("CH1")->text(), "25.3");
    EXPECT_EQ(lastLines(2), ("接收: |" + GetHEXString(readReply("00 FD"))));
}

struct TextCase {
    const char* name;
    const char* button;
    bool ticked;
    const char* data;
    std::vector<std::pair<const char*, const char*>> expected;
};

const TextCase kTexts[] = {
    {"tenths", "Command8", false, "00 FD", {{"CH1", "25.3"}}},
    {"sensor fault", "Command8", false, "F8 00", {{"CH1", "错误"}}},
    {"channel 2", "Command9", false, "FF 38", {{"CH2", "-20"}}},
    {"hundredths", "Command8", true, "09 C3", {{"CH1", "24.99"}}},
    {"negative offset", "Command2", false, "FF F6", {{"just1", "-1"}}},
    {"offset has no fault mark", "Command2", false, "F8 00", {{"just1", "-204.8"}}},
    {"both offsets", "Command22", false, "FF F6 00 05", {{"just1", "-1"}, {"just2", "0.5"}}},
    {"module temperature", "Command25", false, "01 0A", {{"NtcTemp", "26.6"}}},
    {"module sensor fault", "Command25", false, "F8 00", {{"NtcTemp", "错误"}}},
    {"id unsigned", "Command58", false, "FF FF", {{"random_ID", "65535"}}},
    {"B value unsigned", "Command27", false, "F0 60", {{"Array_type_CH1", "61536"}}},
    {"both B values",
     "Command54",
     false,
     "0F 6E 0F A0",
     {{"Array_type_CH1", "3950"}, {"Array_type_CH2", "4000"}}},
    {"station address", "Command20", false, "01 2C", {{"fhGPRSaddr", "300"}}},
    {"resistances", "Command66", false, "27 10 0B B8", {{"RES0", "10000"}, {"RES1", "3000"}}},
};

TEST_F(frmMainReplies, ValuesAreShownInTheirBoxes)
{
    for (const TextCase& c : kTexts) {
        w->findChild<QCheckBox*>("temp_High")->setChecked(c.ticked);
        request(c.button, readReply(c.data));
        for (const auto& [name, text] : c.expected)
            EXPECT_EQ(box(name)->text(), text) << c.name;
        EXPECT_EQ(lastLines(2), ("接收: |" + GetHEXString(readReply(c.data)))) << c.name;
    }
}

TEST_F(frmMainReplies, BothTemperaturesInHundredthsAreMarkedOutside25Degrees)
{
    w->findChild<QCheckBox*>("temp_High")->setChecked(true);
    request("Command12", readReply("09 C3 09 D0"));
    EXPECT_EQ(box("CH1")->text(), "24.99");
    EXPECT_EQ(box("CH2")->text(), "25.12");
    EXPECT_EQ(textColour("CH1"), QApplication::palette().color(QPalette::ButtonText));
    EXPECT_EQ(textColour("CH2"), kRed);

    w->findChild<QCheckBox*>("temp_High")->setChecked(false);
    request("Command12", readReply("00 FA 01 04"));
    EXPECT_EQ(box("CH1")->text(), "25");
    EXPECT_EQ(box("CH2")->text(), "26");
    EXPECT_EQ(textColour("CH2"), kRed) << "without hundredths the colour stays as it was";
}

TEST_F(frmMainReplies, BaudPositionsGoThroughThe43000Guard)
{
    const std::pair<const char*, const char*> cases[] = {
        {"00 05", "9600"}, {"00 08", "9600"}, {"00 0B", "115200"}, {"00 0C", "115200"}};
    for (const auto& [data, shown] : cases) {
        request("Command7", readReply(data));
        EXPECT_EQ(combo("bt")->currentText(), shown) << data;
    }
}

TEST_F(frmMainReplies, FramesThatFailTheirCheckChangeNothingAndAreLoggedAsCheckErrors)
{
    QByteArray bad = readReply("00 FD");
    bad[4] = char(0xFE);
    const QByteArray cases[] = {bad, QByteArray("\x01", 1), QByteArray("\x01\x03", 2)};
    for (const QByteArray& frame : cases) {
        box("CH1")->setText("kept");
        click("Command23");
        answers.push_back(frame);
        w->findChild<QPushButton*>("Command25")->click(); // a read that clears nothing
        clock.advance(1000);
        EXPECT_EQ(box("NtcTemp")->text(), "1") << GetHEXString(frame).toStdString();
        EXPECT_EQ(w->monitorText(),
                  " 发送: \n" + GetHEXString(framed("01 03 00 20 00 01")) + "\n" +
                      QString("校验错误: 收到 %1 字节, 未解码 (波特率或校验位不对, 或线路有干扰): ")
                          .arg(frame.size()) +
                      GetHEXString(frame) + "\n")
            << "the request and the bytes that failed";
    }
}

TEST_F(frmMainReplies, AWriteEchoIsLoggedAndConfirmed)
{
    box("just1")->setText("1.5");
    const QByteArray echo = framed("01 06 01 F4 00 0F");
    request("Command3", echo);
    EXPECT_EQ(box("just1")->text(), "1.5");
    EXPECT_EQ(w->PendingCmd(), 0);
    EXPECT_EQ(lastLines(3), ("接收: |" + GetHEXString(echo) + "|写入成功: 设置CH1偏移值"));
}

TEST_F(frmMainReplies, OneRegisterReplyUnderTheTwoChannelCodeLeavesChannel2)
{
    request("Command12", readReply("00 FD"));
    EXPECT_EQ(box("CH1")->text(), "25.3");
    EXPECT_EQ(box("CH2")->text(), " ") << "the check bytes are not a temperature";
}

TEST_F(frmMainReplies, ExceptionReplyDecodesNothingButIsLoggedWithItsMeaning)
{
    box("just1")->setText("kept");
    const QByteArray exception = framed("01 83 02");
    request("Command8", exception);
    EXPECT_EQ(box("CH1")->text(), " ");
    EXPECT_EQ(box("just1")->text(), "kept");
    const QStringList lines = monitorLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[lines.size() - 3], "接收: ");
    EXPECT_EQ(lines[lines.size() - 2], GetHEXString(exception));
    EXPECT_TRUE(lines.last().contains("02")) << lines.last().toStdString();
    EXPECT_TRUE(lines.last().contains("非法数据地址")) << lines.last().toStdString();
}

TEST_F(frmMainReplies, StaleBytesBeforeARequestDoNotSpoilItsReply)
{
    w->comm(); // bytes that arrive unasked, long before the request
    sio.deliver(1, clock.now() + 5, hexBytes("55 AA 01"));
    clock.advance(200);
    request("Command8", readReply("00 FD"));
    EXPECT_EQ(box("CH1")->text(), "25.3");
}

TEST_F(frmMainReplies, TwoRepliesWithinTheIntervalAreCheckedAsOne)
{
    box("CH1")->setText("kept");
    click("Command25");
    // Two frames 150 ms apart: the second completes before the reply timer of the first runs out.
    sio.deliver(1, clock.now() + 20, readReply("00 FD"));
    sio.deliver(1, clock.now() + 170, readReply("00 FE"));
    clock.advance(2000);
    EXPECT_EQ(box("NtcTemp")->text(), "1") << "the joined bytes fail the check";
    EXPECT_FALSE(w->monitorText().contains("接收"));
}

TEST_F(frmMainReplies, GermanLocaleShowsADecimalComma)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    request("Command8", readReply("00 FD"));
    QLocale::setDefault(before);
    EXPECT_EQ(box("CH1")->text(), "25,3");
}

TEST_F(frmMainReplies, NumsKeepsTheLastSignedValue)
{
    request("Command8", readReply("00 FD"));
    EXPECT_FLOAT_EQ(w->Nums(), 253);
    request("Command58", readReply("00 07"));
    EXPECT_FLOAT_EQ(w->Nums(), 253) << "an unsigned decode leaves it";
    EXPECT_EQ(w->PendingCmd(), 7) << "decoding never resets the code";
}

} // namespace
