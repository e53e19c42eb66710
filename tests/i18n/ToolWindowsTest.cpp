// The windows of the menu "工具" in English: opened from the menu, no Chinese left in any caption,
// header, chart, tool tip or note, every caption fits; and a change of language while they are open
// retranslates them, the way back giving every Chinese text as it was.
#include "app/LanguageMenu.h"
#include "app/MainWindowLender.h"
#include "calibrate/window/CalibrationWindow.h"
#include "chamber/window/ChamberWindow.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/i18n/TextWalk.h"
#include "tests/support/QtPrinters.h"
#include "translations/Translator.h"
#include "trend/window/TrendWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>

namespace {

using Choice = Translator::Choice;

struct ToolRow {
    const char* action; // the entry's object name in the menu
    const char* english;
};

// The four windows of the menu, and what their entries say in English.
constexpr ToolRow kTools[] = {
    {"actionTrend", "Trend and record"},
    {"actionChamber", "Multi-module test"},
    {"actionCalibration", "Sensor calibration"},
    {"actionBatch", "Batch setup"},
};

// Every text a window shows, one line each, for comparing before and after.
QStringList textsOf(const QWidget& window)
{
    QStringList out;
    for (const ShownText& t : shownTexts(window))
        out << t.where + ": " + t.text;
    return out;
}

class ToolWindows : public MainWindowFixture {
protected:
    void SetUp() override
    {
        sio.addPort(1);
        w = makeWindow();
        // A lender as the entry "传感器校准" has one.
        lender = std::make_unique<MainWindowLender>(*w, clock, "传感器校准");
    }
    void TearDown() override
    {
        w.reset();
        lender.reset();
        Translator::apply(Translator::Language::Chinese);
    }

    QAction* entry(const char* name) const
    {
        for (QAction* a : w->toolsMenu()->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }

    // Opens a window through its menu entry, as the technician does.
    QWidget* openFromMenu(const char* name)
    {
        QAction* action = entry(name);
        if (!action)
            return nullptr;
        action->trigger();
        QCoreApplication::processEvents(); // the layouts settle before sizes are measured
        return w->toolWindow(QLatin1String(name));
    }
    TrendWindow* trend() const { return qobject_cast<TrendWindow*>(w->toolWindow("actionTrend")); }
    ChamberWindow* chamber() const { return qobject_cast<ChamberWindow*>(w->toolWindow("actionChamber")); }

    void choose(Choice choice)
    {
        w->findChild<LanguageMenu*>(QStringLiteral("menuLanguage"))->action(choice)->trigger();
    }

    // Texts that are made from what a window did, not only its captions.
    void provokeNotes()
    {
        trend()->findChild<QCheckBox*>("checkCh1")->setChecked(false);
        trend()->findChild<QCheckBox*>("checkCh2")->setChecked(false);
        trend()->start();                                      // refused: no reading chosen
        chamber()->findChild<QLineEdit*>("stations")->clear(); // the capacity note asks for stations
    }

    std::unique_ptr<MainWindowLender> lender;
};

TEST_F(ToolWindows, EachOpensFromTheMenuInEnglishWithNoChineseAndNothingClipped)
{
    ASSERT_TRUE(Translator::apply(Translator::Language::English));
    for (const ToolRow& tool : kTools) {
        SCOPED_TRACE(tool.action);
        ASSERT_TRUE(entry(tool.action));
        EXPECT_EQ(entry(tool.action)->text(), tool.english);
        QWidget* window = openFromMenu(tool.action);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
    }
    provokeNotes();
    for (const ToolRow& tool : kTools) {
        SCOPED_TRACE(tool.action);
        QWidget* window = openFromMenu(tool.action);
        const std::vector<ShownText> texts = shownTexts(*window);
        ASSERT_GT(texts.size(), 20u);
        for (const ShownText& t : texts)
            EXPECT_FALSE(hasCjk(t.text)) << qPrintable(t.where) << ": " << qPrintable(t.text);
        const QStringList clipped = clippedTexts(*window);
        EXPECT_TRUE(clipped.isEmpty()) << qPrintable(clipped.join('\n'));
    }
    EXPECT_EQ(trend()->noteText(), "Not started: Choose at least one reading");
    EXPECT_EQ(chamber()->findChild<QLabel*>("capacity")->text(), "Stations such as 1,2,5-8");
}

TEST_F(ToolWindows, ALanguageChangeRetranslatesTheOpenWindowsAndTheWayBackRestoresEveryText)
{
    std::vector<QWidget*> windows;
    for (const ToolRow& tool : kTools)
        windows.push_back(openFromMenu(tool.action));
    // A note the window makes from its own state; reasons that come as text from elsewhere (the
    // port's lender, the run) keep the language they came in.
    chamber()->findChild<QLineEdit*>("stations")->clear();
    std::vector<QStringList> chinese;
    for (QWidget* window : windows) {
        ASSERT_TRUE(window);
        chinese.push_back(textsOf(*window));
        EXPECT_TRUE(hasCjk(chinese.back().join('\n'))) << qPrintable(window->objectName());
    }
    EXPECT_EQ(chamber()->findChild<QLabel*>("capacity")->text(), "站号如 1,2,5-8");

    choose(Choice::English);
    for (const ToolRow& tool : kTools)
        EXPECT_EQ(entry(tool.action)->text(), tool.english);
    for (QWidget* window : windows)
        for (const ShownText& t : shownTexts(*window))
            EXPECT_FALSE(hasCjk(t.text)) << qPrintable(t.where) << ": " << qPrintable(t.text);
    EXPECT_EQ(chamber()->findChild<QLabel*>("capacity")->text(), "Stations such as 1,2,5-8");
    EXPECT_EQ(chamber()->windowTitle(), "Multi-module test");

    choose(Choice::Chinese);
    EXPECT_EQ(entry("actionBatch")->text(), "批量配置");
    for (std::size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(textsOf(*windows[i]), chinese[i]) << qPrintable(windows[i]->objectName());
}

// The lender was made while the window spoke Chinese; its borrower is named in the language of the moment.
TEST_F(ToolWindows, TheMonitorNamesTheBorrowerInTheLanguageOfTheMoment)
{
    open();
    choose(Choice::English);
    QString why;
    ASSERT_TRUE(lender->borrow(&why)) << qPrintable(why);
    lender->giveBack();
    const QString monitor = w->monitorText();
    EXPECT_TRUE(monitor.contains(QStringLiteral("Sensor calibration is polling"))) << qPrintable(monitor);
    EXPECT_TRUE(monitor.contains(QStringLiteral("Sensor calibration stopped polling")))
        << qPrintable(monitor);
}

} // namespace
