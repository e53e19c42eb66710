// Changing the language at run time: every control, menu and the status line follow at once, lines
// already in the monitor stay, the choice is remembered, and the way back gives the Chinese texts
// byte for byte, as does the C locale.
#include "app/LanguageMenu.h"
#include "protocol/FrameCodec.h"
#include "protocol/panels/WindowMetrics.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/i18n/TextWalk.h"
#include "tests/support/Frames.h"
#include "tests/support/QtPrinters.h"
#include "translations/Translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QFontInfo>
#include <QGroupBox>
#include <QMenu>
#include <QStatusBar>

namespace {

using Choice = Translator::Choice;

// Every text of the window, menus included, but the monitor's (it keeps what was written).
QStringList windowTexts(const frmMain& w)
{
    QStringList out;
    for (const ShownText& t : shownTexts(w))
        if (!t.where.startsWith("txtMonitor "))
            out << t.where.section(' ', 0, 0) + ": " + t.text;
    return out;
}

void expectSameTexts(const QStringList& actual, const QStringList& expected)
{
    ASSERT_EQ(actual.size(), expected.size())
        << qPrintable(actual.join('\n') + "\n----\n" + expected.join('\n'));
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]);
}

class LanguageSwitch : public MainWindowFixture {
protected:
    void SetUp() override { sio.addPort(1); }
    void TearDown() override
    {
        w.reset();
        Translator::apply(Translator::Language::Chinese);
    }
    LanguageMenu* languageMenu() const { return w->findChild<LanguageMenu*>(QStringLiteral("menuLanguage")); }
    void choose(Choice choice) { languageMenu()->action(choice)->trigger(); }
};

TEST_F(LanguageSwitch, EnglishAtRunTimeRetranslatesAndChineseRestoresEveryText)
{
    w = makeWindow();
    open();
    click("Command9");
    clock.advance(1000);
    const QStringList chinese = windowTexts(*w);
    const QString monitor = w->monitorText();
    const int btPosition = combo("bt")->currentIndex();

    choose(Choice::English);
    EXPECT_EQ(settings->value("Config/Language").toString(), "en");
    const struct {
        const char* control;
        const char* english;
    } captions[] = {{"cmdOpenPort", "Open"},  {"cmdClosePort", "Close"},  {"Command12", "Read all"},
                    {"Command8", "Read CH1"}, {"Command19", "Write all"}, {"Command3", "Write"},
                    {"Command6", "Set"},      {"Command2", "Read"},       {"Command1", "Auto-\ndetect"}};
    for (const auto& c : captions)
        EXPECT_EQ(w->findChild<QAbstractButton*>(c.control)->text(), c.english) << c.control;
    EXPECT_EQ(w->findChild<QGroupBox*>("Frame1")->title(), "Port");
    EXPECT_EQ(w->findChild<QGroupBox*>("Frame7")->title(), "Baud rate");
    EXPECT_EQ(w->findChild<QGroupBox*>("Frame15")->title(), "Station");
    EXPECT_EQ(combo("bt")->itemText(0), "n/a");
    EXPECT_EQ(combo("bt")->currentIndex(), btPosition);
    EXPECT_EQ(combo("Combt")->toolTip(), "43000 not supported");
    EXPECT_EQ(w->toolsMenu()->title(), "Tools");
    EXPECT_EQ(languageMenu()->title(), "Language");
    EXPECT_EQ(action(QStringLiteral("actionAutoDetect"))->toolTip(), "Close the port first");
    EXPECT_TRUE(w->windowTitle().startsWith("KT70 Thermistor Transmitter Tool "))
        << qPrintable(w->windowTitle());
    EXPECT_EQ(statusLine()->currentMessage(), "Read CH2 (station 0, 9600): no reply");
    EXPECT_EQ(w->monitorText(), monitor);

    click("Command9"); // what is written from now on is English
    clock.advance(1000);
    EXPECT_TRUE(w->monitorText().mid(monitor.size()).contains("No reply: Read CH2 (station 0, 9600)"))
        << qPrintable(w->monitorText());

    choose(Choice::Chinese);
    EXPECT_EQ(settings->value("Config/Language").toString(), "zh");
    expectSameTexts(windowTexts(*w), chinese);
}

// The status line is made again from what the outcome holds: after the switch it reads as the
// same event read when it happens under English.
TEST_F(LanguageSwitch, TheStatusLineOfAnExceptionIsSaidAgainInTheNewLanguage)
{
    w = makeWindow();
    box("Slaveaddr")->setText("1");
    open();
    sio.onWrite = [this](int port, const QByteArray&) {
        sio.deliver(port, clock.now() + 20, framed("01 83 02"));
    };
    click("Command9");
    clock.advance(1000);
    EXPECT_EQ(statusLine()->currentMessage(), "读取CH2: 异常应答, 异常码 02 非法数据地址");

    choose(Choice::English);
    const QString switched = statusLine()->currentMessage();
    EXPECT_FALSE(hasCjk(switched)) << qPrintable(switched);
    click("Command9");
    clock.advance(1000);
    EXPECT_EQ(switched, statusLine()->currentMessage());
}

// The same for what a failed send and a refused write hold: the library's status and the failed check.
TEST_F(LanguageSwitch, TheStatusLineOfAFailedSendOrARefusedWriteIsSaidAgainInTheNewLanguage)
{
    struct Case {
        const char* name;
        const char* button;
        const char* chinese;
    };
    const Case cases[] = {
        {"send fails", "Command8", "读取CH1: 发送失败, 写入超时"},
        {"echo differs", "Command3", "设置CH1偏移值: 写入失败, 回显与请求不同"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Translator::apply(Translator::Language::Chinese);
        w = makeWindow();
        box("Slaveaddr")->setText("1");
        box("just1")->setText("1.5");
        open();
        if (QLatin1String(c.name) == QLatin1String("send fails")) {
            sio.failCall(QStringLiteral("sio_write"), 1, SIO_TIMEOUT, 2); // both clicks
        } else {
            sio.onWrite = [this](int port, const QByteArray&) {
                sio.deliver(port, clock.now() + 20, framed("01 06 01 F4 00 0E"));
            };
        }
        click(c.button);
        clock.advance(1000);
        EXPECT_EQ(statusLine()->currentMessage(), QString::fromUtf8(c.chinese));

        choose(Choice::English);
        const QString switched = statusLine()->currentMessage();
        EXPECT_FALSE(hasCjk(switched)) << qPrintable(switched);
        click(c.button);
        clock.advance(1000);
        EXPECT_EQ(switched, statusLine()->currentMessage());
        sio.onWrite = nullptr;
        w.reset();
    }
}

// The face each widget of the window draws with, and its size and weight as the layout gives them.
struct DrawnFace {
    QString family;
    double points;
    bool bold;
};

QMap<QString, DrawnFace> drawnFaces(const frmMain& w)
{
    QMap<QString, DrawnFace> faces;
    for (const QWidget* widget : w.findChildren<QWidget*>()) {
        if (widget->isWindow() || widget->objectName().isEmpty())
            continue;
        const QFontInfo info(widget->font());
        faces.insert(widget->objectName(),
                     {info.family(), widget->font().pointSizeF(), widget->font().bold()});
    }
    return faces;
}

// AR PL UMing draws "l" like "1" ("Too1s", "Read a11"): the English window takes a Latin face,
// made so or switched to, and the Chinese window keeps the CJK face, each size and weight unchanged.
TEST_F(LanguageSwitch, EnglishDrawsInALatinFaceAndChineseKeepsTheCjkFace)
{
    const QStringList cjkFaces = simSunFamilies();
    const auto expectFaces = [&](const QMap<QString, DrawnFace>& faces, bool latin, const char* when) {
        SCOPED_TRACE(when);
        ASSERT_GT(faces.size(), 50);
        for (auto it = faces.cbegin(); it != faces.cend(); ++it)
            EXPECT_EQ(cjkFaces.contains(it->family), !latin) << qPrintable(it.key() + ": " + it->family);
    };
    w = makeWindow();
    const QMap<QString, DrawnFace> chinese = drawnFaces(*w);
    expectFaces(chinese, false, "made in Chinese");
    choose(Choice::English);
    const QMap<QString, DrawnFace> switched = drawnFaces(*w);
    expectFaces(switched, true, "switched to English");
    EXPECT_TRUE(
        QFontInfo(w->findChild<QAbstractButton*>("Command12")->font()).family().startsWith("DejaVu Sans"));
    // Every control keeps its size relative to the others, and its weight.
    const double scale = switched["Command12"].points / chinese["Command12"].points;
    for (auto it = chinese.cbegin(); it != chinese.cend(); ++it) {
        EXPECT_DOUBLE_EQ(switched[it.key()].points / it->points, scale) << qPrintable(it.key());
        EXPECT_EQ(switched[it.key()].bold, it->bold) << qPrintable(it.key());
    }
    w.reset();
    w = makeWindow();
    expectFaces(drawnFaces(*w), true, "made in English");
    choose(Choice::Chinese);
    const QMap<QString, DrawnFace> back = drawnFaces(*w);
    expectFaces(back, false, "back to Chinese");
    for (auto it = chinese.cbegin(); it != chinese.cend(); ++it) {
        EXPECT_EQ(back[it.key()].family, it->family) << qPrintable(it.key());
        EXPECT_EQ(back[it.key()].points, it->points) << qPrintable(it.key());
    }
}

TEST_F(LanguageSwitch, CLocaleUnderAutomaticGivesTheChineseTexts)
{
    w = makeWindow();
    const QStringList chinese = windowTexts(*w);
    w.reset();

    ASSERT_TRUE(Translator::apply(Translator::Language::English));
    w = makeWindow();
    ASSERT_NE(windowTexts(*w), chinese);
    Translator::apply(Translator::resolve(Choice::Automatic, QLocale::c()));
    expectSameTexts(windowTexts(*w), chinese);
}

TEST_F(LanguageSwitch, RememberedChoiceIsTickedInTheMenu)
{
    w = makeWindow();
    EXPECT_TRUE(languageMenu()->action(Choice::Automatic)->isChecked());
    choose(Choice::English);
    w.reset();
    w = makeWindow();
    EXPECT_TRUE(languageMenu()->action(Choice::English)->isChecked());
    EXPECT_FALSE(languageMenu()->action(Choice::Automatic)->isChecked());
    EXPECT_EQ(w->toolsMenu()->title(), "Tools");
}

} // namespace
