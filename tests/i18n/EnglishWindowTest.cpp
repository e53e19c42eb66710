// The main window and the splash in English: no Chinese left in any text, tool tip, menu, monitor
// line, status line or message box, and every caption fits its control at the fixed twips sizes.
#include "app/frmSplash.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/i18n/TextWalk.h"
#include "tests/support/VirtualClock.h"
#include "translations/Translator.h"

#include <QAction>
#include <QMenu>

namespace {

class EnglishWindow : public MainWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Translator::apply(Translator::Language::English));
        sio.addPort(1);
        sio.addPort(3);
    }
    void TearDown() override
    {
        w.reset();
        Translator::apply(Translator::Language::Chinese);
    }

    static void expectNoCjk(const std::vector<ShownText>& texts)
    {
        ASSERT_FALSE(texts.empty());
        for (const ShownText& t : texts)
            EXPECT_FALSE(hasCjk(t.text)) << qPrintable(t.where) << ": " << qPrintable(t.text);
    }
};

TEST_F(EnglishWindow, NoChineseAnywhereAfterRequestsAndRefusals)
{
    w = makeWindow();
    action(QStringLiteral("actionAdvanced"))->setChecked(true);
    open();
    click("Command9"); // no module answers: the monitor and the status line say so
    clock.advance(1000);
    box("just1")->setText("12.74"); // rounded: a note in the monitor
    click("Command3");
    clock.advance(1000);
    box("Slaveaddr")->setText("300"); // refused: a message box
    click("Command8");
    combo("usart_PS")->setCurrentIndex(-1); // nothing selected: the other refusal
    click("Command60");
    click("cmdClosePort");
    click("Command9"); // port closed

    expectNoCjk(shownTexts(*w));
    std::unique_ptr<QMenu> monitorMenu(w->createMonitorMenu());
    expectNoCjk(menuTexts(*monitorMenu, "monitor menu"));
    ASSERT_GE(messages.size(), 3u);
    for (const Message& m : messages) {
        EXPECT_FALSE(hasCjk(m.title)) << qPrintable(m.title);
        EXPECT_FALSE(hasCjk(m.text)) << qPrintable(m.text);
    }
    EXPECT_TRUE(w->monitorText().contains("Sent: ")) << qPrintable(w->monitorText());
    EXPECT_TRUE(w->monitorText().contains("No reply: Read CH2")) << qPrintable(w->monitorText());
}

TEST_F(EnglishWindow, EveryCaptionFitsItsControl)
{
    w = makeWindow();
    action(QStringLiteral("actionAdvanced"))->setChecked(true);
    control("Command1")->setVisible(true);
    open();
    click("Command12");
    clock.advance(1000);
    const QStringList clipped = clippedTexts(*w);
    EXPECT_TRUE(clipped.isEmpty()) << qPrintable(clipped.join('\n'));
}

// The check itself: a caption longer than its button is reported.
TEST_F(EnglishWindow, ClippedCaptionIsReported)
{
    w = makeWindow();
    w->findChild<QPushButton*>("Command2")->setText("Read the offset of channel one");
    const QStringList clipped = clippedTexts(*w);
    ASSERT_EQ(clipped.size(), 1) << qPrintable(clipped.join('\n'));
    EXPECT_TRUE(clipped.front().startsWith("Command2 ")) << qPrintable(clipped.front());
}

TEST_F(EnglishWindow, SplashHasNoChineseAndFits)
{
    auto* splash = new frmSplash(clock, [] {});
    expectNoCjk(shownTexts(*splash));
    const QStringList clipped = clippedTexts(*splash);
    EXPECT_TRUE(clipped.isEmpty()) << qPrintable(clipped.join('\n'));
    delete splash;
}

} // namespace
