// The windows of the menu "工具" in English: opened from the menu, no Chinese left in any caption,
// header, chart, tool tip or note, every caption fits; and a change of language while they are open
// retranslates them, the way back giving every Chinese text as it was.
#include "app/LanguageMenu.h"
#include "app/MainWindowLender.h"
#include "batch/window/BatchWindowLauncher.h"
#include "calibrate/CalibrationMenuEntry.h"
#include "calibrate/CalibrationWindow.h"
#include "chamber/ChamberWindow.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/i18n/TextWalk.h"
#include "tests/support/QtPrinters.h"
#include "translations/Translator.h"
#include "trend/TrendWindow.h"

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
        // As the tool's start-up adds them.
        lender = std::make_unique<MainWindowLender>(*w, clock, "传感器校准");
        addCalibrationEntry(*w, clock, *lender);
        batchLender = std::make_unique<MainWindowLender>(*w, clock, "批量配置");
        batch = std::make_unique<BatchWindowLauncher>(clock, *batchLender, *w->toolsMenu(),
                                                      BatchWindow::Services{});
    }
    void TearDown() override
    {
        batch.reset();
        batchLender.reset();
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
        const QString which = QLatin1String(name);
        if (which == "actionTrend")
            return w->trendWindow();
        if (which == "actionChamber")
            return w->chamberWindow();
        if (which == "actionCalibration")
            return w->findChild<CalibrationWindow*>();
        return batch->window();
    }

    void choose(Choice choice)
    {
        w->findChild<LanguageMenu*>(QStringLiteral("menuLanguage"))->action(choice)->trigger();
    }

    // Texts that are made from what a window did, not only its captions.
    void provokeNotes()
    {
        w->trendWindow()->findChild<QCheckBox*>("checkCh1")->setChecked(false);
        w->trendWindow()->findChild<QCheckBox*>("checkCh2")->setChecked(false);
        w->trendWindow()->start();                                      // refused: no reading chosen
        w->chamberWindow()->findChild<QLineEdit*>("stations")->clear(); // the capacity note asks for stations
    }

    std::unique_ptr<MainWindowLender> lender;
    std::unique_ptr<MainWindowLender> batchLender;
    std::unique_ptr<BatchWindowLauncher> batch;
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
    EXPECT_EQ(w->trendWindow()->noteText(), "Not started: Choose at least one reading");
    EXPECT_EQ(w->chamberWindow()->findChild<QLabel*>("capacity")->text(), "Stations such as 1,2,5-8");
}

TEST_F(ToolWindows, ALanguageChangeRetranslatesTheOpenWindowsAndTheWayBackRestoresEveryText)
{
    std::vector<QWidget*> windows;
    for (const ToolRow& tool : kTools)
        windows.push_back(openFromMenu(tool.action));
    // A note the window makes from its own state; reasons that come as text from elsewhere (the
    // port's lender, the run) keep the language they came in.
    w->chamberWindow()->findChild<QLineEdit*>("stations")->clear();
    std::vector<QStringList> chinese;
    for (QWidget* window : windows) {
        ASSERT_TRUE(window);
        chinese.push_back(textsOf(*window));
        EXPECT_TRUE(hasCjk(chinese.back().join('\n'))) << qPrintable(window->objectName());
    }
    EXPECT_EQ(w->chamberWindow()->findChild<QLabel*>("capacity")->text(), "站号如 1,2,5-8");

    choose(Choice::English);
    for (const ToolRow& tool : kTools)
        EXPECT_EQ(entry(tool.action)->text(), tool.english);
    for (QWidget* window : windows)
        for (const ShownText& t : shownTexts(*window))
            EXPECT_FALSE(hasCjk(t.text)) << qPrintable(t.where) << ": " << qPrintable(t.text);
    EXPECT_EQ(w->chamberWindow()->findChild<QLabel*>("capacity")->text(), "Stations such as 1,2,5-8");
    EXPECT_EQ(w->chamberWindow()->windowTitle(), "Multi-module test");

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
