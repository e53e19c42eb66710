// The window "多模块测试" offscreen, on simulated modules on a scripted line and the virtual clock.
#include "chamber/window/ChamberWindow.h"
#include "chamber/ChamberRun.h"
#include "history/HistoryStore.h"
#include "tests/chamber/ChamberBus.h"
#include "toolkit/LineLender.h"

#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class BusLender : public LineLender {
public:
    explicit BusLender(ChamberBus& bus) : m_bus(bus) {}
    Line* borrow(QString* why) override
    {
        if (refuse) {
            *why = QStringLiteral("串口未打开");
            return nullptr;
        }
        ++borrowed;
        return &m_bus.line;
    }
    void giveBack() override { ++givenBack; }
    bool reconnect() override { return true; }
    PortSettings settings() const override { return m_bus.line.settings(); }

    bool refuse = false;
    int borrowed = 0;
    int givenBack = 0;

private:
    ChamberBus& m_bus;
};

class ChamberWindowTest : public ::testing::Test {
protected:
    ChamberWindowTest()
    {
        services.openFile = [this](const QString& path) { opened << path; };
        services.reportPath = [this] { return dir.filePath(QStringLiteral("report.pdf")); };
    }
    template <typename T> T* find(const char* name) { return window->findChild<T*>(QString::fromUtf8(name)); }
    QString cell(int row, int column) { return find<QTableWidget>("modules")->item(row, column)->text(); }

    QList<int> stations{1, 2, 3, 4};
    ChamberBus bus{stations, 115200, false};
    BusLender lender{bus};
    QTemporaryDir dir;
    QStringList opened;
    ChamberWindow::Services services;
    std::unique_ptr<ChamberWindow> window;
};

TEST_F(ChamberWindowTest, SaysWhatTheLineCarriesAndRefusesAShorterInterval)
{
    window = std::make_unique<ChamberWindow>(bus.clock, lender, services);
    find<QLineEdit>("stations")->setText(QStringLiteral("1-16"));
    find<QSpinBox>("interval")->setValue(200);
    EXPECT_TRUE(find<QLabel>("capacity")->text().contains(QStringLiteral("16 站最短周期 240 ms")))
        << find<QLabel>("capacity")->text().toStdString();
    EXPECT_FALSE(find<QPushButton>("start")->isEnabled());
    find<QSpinBox>("interval")->setValue(240);
    EXPECT_TRUE(find<QPushButton>("start")->isEnabled());
    // One reference choice per station, after the typed value.
    EXPECT_EQ(find<QComboBox>("reference")->count(), 17);
}

// After the first cycle the capacity is said with what the modules took; an interval too short for a
// slow module is marked, and the run goes on, its cycles back to back.
TEST_F(ChamberWindowTest, TheFirstCycleSaysWhatTheModulesTookAndMarksAnIntervalTooShort)
{
    bus.turnaroundMs[3] = 60; // 4 stations at 115200: 4 × (5 + 75) ms at the least
    window = std::make_unique<ChamberWindow>(bus.clock, lender, services);
    find<QLineEdit>("stations")->setText(QStringLiteral("1-4"));
    find<QSpinBox>("interval")->setValue(200);
    ASSERT_TRUE(find<QPushButton>("start")->isEnabled()) << "the guess (4 × 15 ms) accepts it";
    find<QPushButton>("start")->click();
    bus.clock.advance(1000);
    const QString capacity = find<QLabel>("capacity")->text();
    // 60 ms less the 1.75 ms of silence that ends the request, to the millisecond of the clock.
    const QRegularExpressionMatch seen =
        QRegularExpression(QStringLiteral("\\(首周期应答最长 ([0-9.]+) ms\\)")).match(capacity);
    ASSERT_TRUE(seen.hasMatch()) << capacity.toStdString();
    EXPECT_GE(seen.captured(1).toDouble(), 58.2);
    EXPECT_LT(seen.captured(1).toDouble(), 59.3);
    EXPECT_TRUE(capacity.endsWith(QStringLiteral(" (周期太短)"))) << capacity.toStdString();
    ASSERT_TRUE(window->run());
    EXPECT_EQ(window->run()->phase(), ChamberRun::Phase::Polling);
    EXPECT_GE(window->run()->cycles(), 3);
    find<QPushButton>("stop")->click();
    QCoreApplication::processEvents();
}

// 停止 before the first step could be found: no module is 合格, each says why, in a colour of its own.
TEST_F(ChamberWindowTest, AStopBeforeAnyStepLeavesEveryModuleNotJudged)
{
    bus.offset[2] = 55.0; // far off, and still not judged
    services.historyPath = dir.filePath(QStringLiteral("units.sqlite"));
    window = std::make_unique<ChamberWindow>(bus.clock, lender, services);
    find<QLineEdit>("stations")->setText(QStringLiteral("1-4"));
    find<QSpinBox>("interval")->setValue(500);
    find<QPushButton>("start")->click();
    bus.clock.advance(10000); // the default hold is 120 s
    find<QPushButton>("stop")->click();
    QCoreApplication::processEvents();

    QTableWidget* table = find<QTableWidget>("modules");
    ASSERT_EQ(table->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(cell(r, 8), QStringLiteral("未判定: 未找到台阶: 参考值从未在稳定带内保持到持续时间")) << r;
        EXPECT_EQ(table->item(r, 8)->foreground().color(), QColor(0xb0, 0x60, 0)) << r;
    }
    EXPECT_EQ(find<QTableWidget>("steps")->rowCount(), 0);

    // The report says the same (in the record's English words), never PASS.
    find<QPushButton>("report")->click();
    ASSERT_EQ(opened.size(), 1);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "poppler-utils (scripts/deps.sh)";
    QProcess p;
    p.start(pdftotext, {opened.front(), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(text.count(QStringLiteral("NOT JUDGED: no step found")), 4) << qPrintable(text);
    EXPECT_FALSE(text.contains(QLatin1String("PASS"))) << qPrintable(text);

    // And each module's history says it, not an empty verdict.
    HistoryStore store;
    ASSERT_TRUE(store.open(services.historyPath));
    const QVector<HistoryEvent> events = store.events(HistoryFilter{});
    ASSERT_EQ(events.size(), 4);
    for (const HistoryEvent& e : events)
        EXPECT_EQ(e.verdict, QStringLiteral("NOT JUDGED")) << e.moduleId;
}

TEST_F(ChamberWindowTest, RunFillsTheTableStepsAndPlotsAndWritesTheReport)
{
    bus.offset[3] = 1.0;
    window = std::make_unique<ChamberWindow>(bus.clock, lender, services);
    find<QLineEdit>("stations")->setText(QStringLiteral("1-4"));
    find<QSpinBox>("interval")->setValue(500);
    find<QComboBox>("reference")->setCurrentIndex(1); // station 1's ch1
    find<QSpinBox>("hold")->setValue(5);
    find<QPushButton>("start")->click();
    ASSERT_EQ(lender.borrowed, 1);
    bus.clock.advance(20000);
    bus.profile = [](qint64) { return 35.0; };
    bus.clock.advance(20000);
    find<QPushButton>("stop")->click();
    QCoreApplication::processEvents(); // the run's end comes queued
    EXPECT_EQ(lender.givenBack, 1);

    QTableWidget* table = find<QTableWidget>("modules");
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(cell(2, 0), QStringLiteral("3"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("23103 (0x5A3F)"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("36.00 / 36.00"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("26.00 / 26.00"));
    EXPECT_TRUE(cell(2, 8).startsWith(QStringLiteral("不合格: 第 1 步 ch1 误差 +1.00")))
        << cell(2, 8).toStdString();
    EXPECT_EQ(cell(0, 8), QStringLiteral("合格"));
    EXPECT_EQ(find<QTableWidget>("steps")->rowCount(), 2);

    const auto* plot = find<QChartView>("plot-ch1");
    ASSERT_EQ(plot->chart()->series().size(), 4);
    EXPECT_EQ(static_cast<QLineSeries*>(plot->chart()->series()[0])->count(), 80);

    ASSERT_TRUE(find<QPushButton>("report")->isEnabled());
    find<QPushButton>("report")->click();
    ASSERT_EQ(opened.size(), 1);
    QFile pdf(opened.front());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 10000);
}

// Each module of a finished run is an event of its history, with its verdict and its mean error at
// each step; a history file that refuses them is said in the status line and the run's results stay.
TEST_F(ChamberWindowTest, AFinishedRunIsAnEventOfEachModulesHistory)
{
    bus.offset[3] = 1.0;
    services.historyPath = dir.filePath(QStringLiteral("units.sqlite"));
    window = std::make_unique<ChamberWindow>(bus.clock, lender, services);
    find<QLineEdit>("stations")->setText(QStringLiteral("1-4"));
    find<QSpinBox>("interval")->setValue(500);
    find<QSpinBox>("hold")->setValue(5);
    find<QPushButton>("start")->click();
    bus.clock.advance(20000);
    find<QPushButton>("stop")->click();
    QCoreApplication::processEvents(); // the run's end comes queued

    HistoryStore store;
    ASSERT_TRUE(store.open(services.historyPath));
    const QVector<HistoryEvent> events = store.events(HistoryFilter{});
    ASSERT_EQ(events.size(), 4);
    const HistoryEvent& third = events[2];
    EXPECT_EQ(third.moduleId, 23103);
    EXPECT_EQ(third.kind, HistoryKind::ChamberRun);
    EXPECT_EQ(third.verdict, QStringLiteral("FAIL"));
    EXPECT_EQ(events[0].verdict, QStringLiteral("PASS"));
    EXPECT_TRUE(third.line.endsWith(QLatin1String("station 3"))) << third.line.toStdString();
    const QJsonObject step = third.detail.value(QStringLiteral("steps")).toArray().first().toObject();
    EXPECT_NEAR(step.value(QStringLiteral("error_c")).toObject().value(QStringLiteral("ch1")).toDouble(), 1.0,
                0.05);
    store.close();

    // A file that is no database: the run ends as before, and the status line says what was not kept.
    QFile garbage(dir.filePath(QStringLiteral("garbage.sqlite")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    services.historyPath = garbage.fileName();
    window = std::make_unique<ChamberWindow>(bus.clock, lender, services);
    find<QLineEdit>("stations")->setText(QStringLiteral("1-4"));
    find<QSpinBox>("interval")->setValue(500);
    find<QPushButton>("start")->click();
    bus.clock.advance(5000);
    find<QPushButton>("stop")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(find<QTableWidget>("modules")->rowCount(), 4);
    EXPECT_TRUE(find<QLabel>("status")->text().contains(QStringLiteral("模块档案未记录")))
        << find<QLabel>("status")->text().toStdString();
}

// The plots read at a glance: one legend entry per station, named by its number, in one colour that
// both plots and the table's station cell share and no other station has; axes end and tick on round
// values, time in whole seconds or minutes.
TEST_F(ChamberWindowTest, PlotsHaveAStationLegendSharedColoursAndRoundTicks)
{
    window = std::make_unique<ChamberWindow>(bus.clock, lender, services);
    find<QLineEdit>("stations")->setText(QStringLiteral("1-4"));
    find<QSpinBox>("interval")->setValue(500);
    find<QPushButton>("start")->click();
    bus.clock.advance(400'000); // past three minutes: the time axis turns to minutes
    find<QPushButton>("stop")->click();
    QCoreApplication::processEvents();

    QTableWidget* table = find<QTableWidget>("modules");
    QList<QColor> colours;
    for (const char* name : {"plot-ch1", "plot-ch2"}) {
        SCOPED_TRACE(name);
        QChart* chart = find<QChartView>(name)->chart();
        ASSERT_TRUE(chart->legend()->isVisible());
        QStringList shown;
        for (QLegendMarker* marker : chart->legend()->markers())
            if (marker->isVisible())
                shown << marker->label();
        EXPECT_EQ(shown, (QStringList{"1", "2", "3", "4"}));
        for (int r = 0; r < 4; ++r) {
            const auto* series = static_cast<QLineSeries*>(chart->series()[r]);
            EXPECT_EQ(series->name(), cell(r, 0));
            EXPECT_EQ(series->color(), table->item(r, 0)->data(Qt::DecorationRole).value<QColor>());
            if (QLatin1String(name) == QLatin1String("plot-ch1"))
                colours << series->color();
            else
                EXPECT_EQ(series->color(), colours[r]);
        }
        const auto* time = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).front());
        const auto* value = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).front());
        ASSERT_TRUE(time && value);
        EXPECT_EQ(time->titleText(), QStringLiteral("min"));
        EXPECT_EQ(time->min(), 0);
        for (const QValueAxis* axis : {time, value}) {
            const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
            const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
            EXPECT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
                        std::abs(mantissa - 5) < 1e-6)
                << step;
            EXPECT_NEAR(std::remainder(axis->min(), step), 0, 1e-6) << axis->min() << " step " << step;
        }
        EXPECT_NEAR(std::remainder((time->max() - time->min()) / (time->tickCount() - 1), 1.0), 0, 1e-9);
    }
    EXPECT_EQ(QSet<QRgb>({colours[0].rgb(), colours[1].rgb(), colours[2].rgb(), colours[3].rgb()}).size(), 4);
    // The verdict column is in view at the window's own size: it begins inside the table's width.
    window->show();
    QCoreApplication::processEvents();
    ASSERT_GT(table->viewport()->width(), 1000);
    EXPECT_LT(table->columnViewportPosition(8), table->viewport()->width());
}

// A station that falls silent for a while is a break in its line, not a line across the silence.
TEST_F(ChamberWindowTest, ASilentStretchIsAGapInItsPlot)
{
    window = std::make_unique<ChamberWindow>(bus.clock, lender, services);
    find<QLineEdit>("stations")->setText(QStringLiteral("1-4"));
    find<QSpinBox>("interval")->setValue(500);
    find<QPushButton>("start")->click();
    bus.clock.advance(5000);
    bus.muted.insert(2);
    bus.clock.advance(3000);
    bus.muted.erase(2);
    bus.clock.advance(5000);
    find<QPushButton>("stop")->click();
    QCoreApplication::processEvents();

    const QChart* chart = find<QChartView>("plot-ch1")->chart();
    QList<QLineSeries*> station2;
    int others = 0;
    for (QAbstractSeries* series : chart->series()) {
        auto* line = static_cast<QLineSeries*>(series);
        if (line->name() == QLatin1String("2"))
            station2 << line;
        else
            ++others;
    }
    EXPECT_EQ(others, 3) << "the other stations never fell silent";
    ASSERT_EQ(station2.size(), 2) << "one stretch before the silence, one after";
    const double lastBefore = station2[0]->points().back().x();
    const double firstAfter = station2[1]->points().front().x();
    EXPECT_GT(firstAfter - lastBefore, 2.0) << "seconds between the stretches";
    EXPECT_EQ(station2[0]->color(), station2[1]->color()) << "one station, one colour";
}

TEST_F(ChamberWindowTest, NoLineNoRun)
{
    lender.refuse = true;
    window = std::make_unique<ChamberWindow>(bus.clock, lender, services);
    find<QLineEdit>("stations")->setText(QStringLiteral("1-4"));
    find<QPushButton>("start")->click();
    EXPECT_FALSE(window->run());
    EXPECT_EQ(find<QLabel>("status")->text(), QStringLiteral("串口未打开"));
    EXPECT_TRUE(find<QPushButton>("start")->isEnabled());
}

} // namespace
