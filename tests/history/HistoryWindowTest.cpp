/*
 * Runs a HistoryWindow without a real port or desktop, over a temporary SQLite file that the
 * fixture fills before each test. A test loads a module with showModule or the read button, then
 * checks the table, chart, status text and buttons that result. The port comes from a counting
 * lender and time from the rig's clock, so a test moves time forward itself. Opened files are only
 * noted in a list.
 */
#include "history/window/HistoryWindow.h"
#include "history/window/HistoryChart.h"
#include "history/window/HistoryPdf.h"
#include "tests/history/HistoryWindowRig.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class HistoryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HistoryStore store;
        ASSERT_TRUE(store.open(db()));
        // Four events of one module, in the order the tests rely on: row 0 the batch, row 1 the
        // calibration, rows 2 and 3 the chamber runs.
        QVector<HistoryEvent> life = aModulesLife(CalibrationRig::kModuleId, dir.path());
        std::reverse(life.begin(), life.end()); // written out of order: shown in time order
        for (HistoryEvent& e : life)
            ASSERT_TRUE(store.record(e));
        // Left empty: it only has to exist, so that the last chamber run has a file to open.
        QFile record(dir.filePath(QStringLiteral("chamber-2026-09-08.csv")));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        services.historyPath = db();
        // Stands in for the desktop: it notes the path and reports success, so no viewer starts.
        services.openUrl = [this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        };
        window = std::make_unique<HistoryWindow>(rig.clock, lender, services);
    }

    QString db() const { return dir.filePath(QStringLiteral("units.sqlite")); }
    // Widgets are found by object name, so a name changed in the window must be changed here too.
    QTableWidget* table() const { return window->findChild<QTableWidget*>(QStringLiteral("timeline")); }
    QPushButton* button(const char* name) const
    {
        return window->findChild<QPushButton*>(QLatin1String(name));
    }

    QTemporaryDir dir;
    CalibrationRig rig;
    RigLender lender{rig};
    HistoryWindow::Services services;
    QStringList opened;
    // Declared last and so destroyed first, while the rig, lender and folder it was given still
    // exist.
    std::unique_ptr<HistoryWindow> window;
};

} // namespace

TEST_F(HistoryWindowTest, ShowsTheTimelineInTimeOrderWithVerdictColours)
{
    // 23100 is 0x5A3C in decimal (5*4096 + 10*256 + 3*16 + 12). Either form is accepted, and the
    // id box then shows the hexadecimal one.
    ASSERT_TRUE(window->showModule(QStringLiteral("23100"))) << window->statusText().toStdString();
    ASSERT_EQ(table()->rowCount(), 4);
    const QStringList kinds = {QStringLiteral("批量配置"), QStringLiteral("校准"),
                               QStringLiteral("多模块测试"), QStringLiteral("多模块测试")};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(table()->item(row, 1)->text(), kinds[row]) << row;
    EXPECT_EQ(table()->item(0, 5)->text(), QStringLiteral("address 1>7>7; baud 9600>19200>19200"));
    // Row 2 passed and row 3 failed. Only the stronger of red and green is compared, so a shade
    // may change freely.
    const QColor pass = table()->item(2, 0)->background().color();
    const QColor fail = table()->item(3, 0)->background().color();
    EXPECT_GT(pass.green(), pass.red());
    EXPECT_GT(fail.red(), fail.green());
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("moduleId"))->text(), QStringLiteral("0x5A3C"));
}

TEST_F(HistoryWindowTest, PlotsEachStepsErrorAcrossTheModulesRuns)
{
    ASSERT_TRUE(window->showModule(QStringLiteral("0x5A3C")));
    const QMap<QString, QVector<HistoryChart::Point>>& points = window->chart()->points();
    // QMap keeps its keys sorted, which fixes this order: two channels, each at two temperatures.
    ASSERT_EQ(points.keys(),
              QStringList({"ch1 @ 25.0 °C", "ch1 @ 60.0 °C", "ch2 @ 25.0 °C", "ch2 @ 60.0 °C"}));
    // A point per chamber run; the batch and the calibration have none.
    const QVector<HistoryChart::Point>& hot = points.value(QStringLiteral("ch1 @ 60.0 °C"));
    ASSERT_EQ(hot.size(), 2);
    EXPECT_DOUBLE_EQ(hot[0].error, 0.08);
    EXPECT_DOUBLE_EQ(hot[1].error, 0.61);
    const QVector<HistoryChart::Point>& cool = points.value(QStringLiteral("ch1 @ 25.0 °C"));
    ASSERT_EQ(cool.size(), 2);
    EXPECT_EQ(cool[0].time.secsTo(hot[0].time), 3600); // the step's start within its run
}

TEST_F(HistoryWindowTest, RefusesAnIdThatIsMalformedOrNeverSeen)
{
    EXPECT_FALSE(window->showModule(QStringLiteral("0xZZ")));
    EXPECT_TRUE(window->statusText().contains(QLatin1String("0xZZ")));
    // Well formed, unlike the id above, but the database holds no event for it.
    EXPECT_FALSE(window->showModule(QStringLiteral("0x1234")));
    EXPECT_TRUE(window->statusText().contains(QLatin1String("0x1234"))) << window->statusText().toStdString();
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_FALSE(button("cmdExportPdf")->isEnabled());
}

TEST_F(HistoryWindowTest, ReadsTheIdOfTheModuleOnTheLentPortAndGivesItBack)
{
    button("cmdReadId")->click();
    // At most 20 turns of 50, so a port that is never given back fails the checks below instead of
    // hanging the test.
    for (int i = 0; i < 20 && lender.givenBack == 0; ++i) {
        rig.clock.advance(50);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(lender.borrowed, 1);
    EXPECT_EQ(lender.givenBack, 1);
    // showModule was not called here: the rows come from the id read over the port.
    EXPECT_EQ(table()->rowCount(), 4) << window->statusText().toStdString();
    EXPECT_TRUE(button("cmdReadId")->isEnabled());

    // The refusal has to come within the click itself, as the clock is not moved again.
    lender.available = false;
    button("cmdReadId")->click();
    EXPECT_TRUE(window->statusText().contains(QLatin1String("no port open")));
}

TEST_F(HistoryWindowTest, OpensTheFileBehindAnEventThatHasOne)
{
    ASSERT_TRUE(window->showModule(QStringLiteral("23100")));
    table()->selectRow(1); // the certificate is not on this disk
    EXPECT_FALSE(button("cmdOpenFile")->isEnabled());
    table()->selectRow(3);
    ASSERT_TRUE(button("cmdOpenFile")->isEnabled());
    button("cmdOpenFile")->click();
    // Comparing the whole list also proves that one click opened one file.
    EXPECT_EQ(opened, QStringList({dir.filePath(QStringLiteral("chamber-2026-09-08.csv"))}));
}

TEST_F(HistoryWindowTest, ExportsTheHistoryAsPdf)
{
    ASSERT_TRUE(window->showModule(QStringLiteral("23100")));
    const QString pdf = dir.filePath(QStringLiteral("history.pdf"));
    ASSERT_TRUE(window->writePdf(pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(5), QByteArray("%PDF-"));
    // The folder does not exist, so the write must return false and name the path in the status.
    EXPECT_FALSE(window->writePdf(dir.filePath(QStringLiteral("no/such/folder/h.pdf"))));
    EXPECT_TRUE(window->statusText().contains(QLatin1String("no/such/folder")))
        << window->statusText().toStdString();

    // Text with markup characters must come out escaped, and a null image must leave no image tag.
    const QString html = HistoryPdf::html({QStringLiteral("模块档案 0x5A3C"),
                                           {QStringLiteral("说明")},
                                           {{QStringLiteral("a < b & c")}},
                                           QImage()});
    EXPECT_TRUE(html.contains(QLatin1String("a &lt; b &amp; c")));
    EXPECT_FALSE(html.contains(QLatin1String("<img")));
}
