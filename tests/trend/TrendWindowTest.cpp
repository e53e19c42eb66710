// The window "趋势与记录" offscreen, on a scripted module and the virtual clock: statistics, the record,
// the plot's gaps, verdicts, refusals before polling, the lent line and remembered criteria.
#include "trend/window/TrendWindow.h"
#include "record/PollCsvReader.h"
#include "tests/trend/TrendRig.h"
#include "trend/window/TrendPlot.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>
#include <set>

using namespace std::chrono_literals;

namespace {

using A = TrendRig::Answer;

// A fixed start with an offset of 3600 s from UTC, so that the times in the record and the date in
// its file name are the same on any machine.
const QDateTime kStart(QDate(2026, 12, 31), QTime(8, 0, 0), QTimeZone(3600));

// Statistics table columns, as the window lays them out.
enum { Current, Min, Max, Mean, StdDev, Drift, Polls, Misses, Faults };

// Holds one window on a scripted module, worked through its controls as a user would, with time
// moved by rig.runUntil. The tests then compare what the window shows with what its record holds.
// Settings and record folder lie in a temporary folder, so a test neither reads nor changes the
// user's own.
class TrendWindowTest : public ::testing::Test {
protected:
    TrendWindowTest() : settings(dir.filePath(QStringLiteral("kt70tool.ini")), QSettings::IniFormat)
    {
        services.settings = &settings;
        // This clock stands still at kStart. The times of the rows still advance, because they are
        // the start plus the elapsed virtual time.
        services.now = [] { return kStart; };
        services.recordFolder = dir.filePath(QStringLiteral("Documents"));
        window = std::make_unique<TrendWindow>(rig.clock, rig, services);
    }

    // Reports the missing name before returning null, since the callers use the pointer at once
    // and the crash alone would not tell which control is gone.
    template <typename T> T* child(const char* name) const
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Sets all of the channel boxes, so a test does not depend on defaults or remembered choices.
    void choose(bool ch1, bool ch2, bool module, double intervalSeconds)
    {
        child<QCheckBox>("checkCh1")->setChecked(ch1);
        child<QCheckBox>("checkCh2")->setChecked(ch2);
        child<QCheckBox>("checkModuleTemp")->setChecked(module);
        child<QDoubleSpinBox>("spinInterval")->setValue(intervalSeconds);
    }
    void clickStart() { child<QPushButton>("cmdStart")->click(); }
    void clickStop() { child<QPushButton>("cmdStop")->click(); }
    // Reads the file of the window's latest run. Callers must check the result before use, as a
    // failed read is reported here but does not end the test.
    std::optional<PollCsvContent> record() const
    {
        QString why;
        auto content = PollCsvReader::readFile(window->run().recordPath(), &why);
        EXPECT_TRUE(content) << qPrintable(why);
        return content;
    }
    double cell(int row, int column) const
    {
        bool ok = false;
        const double v = window->statisticsCell(row, column).toDouble(&ok);
        EXPECT_TRUE(ok) << "row " << row << " column " << column << ": '"
                        << qPrintable(window->statisticsCell(row, column)) << "'";
        return v;
    }

    // dir comes before settings, which lives inside it, and window comes last so that it is
    // destroyed before the rig and settings it uses.
    QTemporaryDir dir;
    QSettings settings;
    TrendRig rig;
    TrendWindow::Services services;
    std::unique_ptr<TrendWindow> window;
};

TEST_F(TrendWindowTest, RunWithMissesAndFaultsGivesItsStatisticsRecordAndGaps)
{
    choose(true, true, true, 1.0);
    // A plan holds until the next one begins: silence covers the polls at 3 and 4 s, the exception
    // the one at 9 s and the bad CRC the one at 10 s.
    rig.plan(3000, A::Silent);
    rig.plan(5000, A::Normal);
    rig.plan(9000, A::Exception);
    rig.plan(10000, A::BadCrc);
    rig.plan(11000, A::Normal);
    clickStart();
    ASSERT_TRUE(rig.lent);
    // The module is changed at half seconds, between two polls, so it is certain which poll sees
    // the change first.
    rig.runUntil(5500);
    rig.module.setSensorFault(1, true); // CH2 (channels count from 0), polls at 6 and 7 s
    rig.runUntil(7500);
    rig.module.setSensorFault(1, false);
    rig.runUntil(12500);
    clickStop();
    EXPECT_FALSE(rig.lent) << "the line was not given back";
    EXPECT_EQ(rig.givenBack, 1);

    // The index is the second of the poll: thirteen polls from 0 to 12 s.
    const std::vector<PollOutcome> expected = {
        PollOutcome::Ok,      PollOutcome::Ok,        PollOutcome::Ok,          PollOutcome::NoReply,
        PollOutcome::NoReply, PollOutcome::Ok,        PollOutcome::Fault,       PollOutcome::Fault,
        PollOutcome::Ok,      PollOutcome::Exception, PollOutcome::CheckFailed, PollOutcome::Ok,
        PollOutcome::Ok};
    const auto content = record();
    ASSERT_TRUE(content);
    const PollCsvHeader header = content->header();
    EXPECT_EQ(header.tool, QStringLiteral("kt70tool"));
    EXPECT_EQ(header.moduleId, std::optional<quint16>(23100));
    EXPECT_EQ(header.port, QStringLiteral("COM3"));
    EXPECT_EQ(header.baud, 19200u);
    EXPECT_EQ(header.station, std::optional<int>(1));
    ASSERT_EQ(content->rows.size(), expected.size());
    std::vector<double> ch1;
    std::set<qint64> ch1Times, ch2Times;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PollRow& row = content->rows[i];
        EXPECT_EQ(row.outcome, expected[i]) << "poll " << i;
        EXPECT_EQ(row.elapsed, std::chrono::seconds(i)) << "poll " << i;
        EXPECT_EQ(row.time, kStart.addSecs(qint64(i))) << "poll " << i;
        // A sensor fault on CH2 still brings values for CH1 and the module temperature. The failed
        // polls bring none at all.
        const bool answered = expected[i] == PollOutcome::Ok || expected[i] == PollOutcome::Fault;
        EXPECT_EQ(row.values[0].has_value(), answered) << "poll " << i;
        EXPECT_EQ(row.values[1].has_value(), expected[i] == PollOutcome::Ok) << "poll " << i;
        EXPECT_EQ(row.values[2].has_value(), answered) << "poll " << i;
        // Collected from the record, so that the table and the plot are checked against the file
        // and not against each other.
        if (row.values[0]) {
            ch1.push_back(*row.values[0]);
            ch1Times.insert(row.elapsed.count());
        }
        if (row.values[1])
            ch2Times.insert(row.elapsed.count());
    }

    // CH1: every answered poll counts; the misses are counted, never folded into the values.
    EXPECT_EQ(cell(0, Polls), 13);
    // The polls at 3, 4, 9 and 10 s: an exception and a bad CRC count as misses just like silence.
    EXPECT_EQ(cell(0, Misses), 4);
    // Faults are counted per channel, so the two on CH2 must not show up under CH1.
    EXPECT_EQ(cell(0, Faults), 0);
    EXPECT_EQ(cell(1, Faults), 2);
    double sum = 0;
    for (double v : ch1)
        sum += v;
    // The mean is a computed number and gets some room. Minimum and maximum are single readings,
    // so they must equal a recorded value.
    EXPECT_NEAR(cell(0, Mean), sum / double(ch1.size()), 0.005);
    EXPECT_DOUBLE_EQ(cell(0, Min), *std::min_element(ch1.begin(), ch1.end()));
    EXPECT_DOUBLE_EQ(cell(0, Max), *std::max_element(ch1.begin(), ch1.end()));
    EXPECT_NEAR(cell(0, Current), 25.3, 0.051);
    EXPECT_NEAR(cell(2, Mean), 31.2, 0.051); // the module's board
    EXPECT_NEAR(cell(3, Mean), 25.3 - 24.6, 0.051) << "CH1 - CH2";

    // Drawn: only the polls that got a value, in stretches broken at every miss and fault.
    auto drawnTimes = [&](int reading, int* stretches) {
        // The plot's x axis is in seconds and the record's times are in milliseconds. Rounding
        // after the multiplication keeps a floating-point remainder from making two equal times
        // differ.
        std::set<qint64> times;
        const auto segments = window->plot()->drawnSegments(reading);
        *stretches = int(segments.size());
        for (const auto& segment : segments)
            for (const QPointF& p : segment)
                times.insert(qRound64(p.x() * 1000.0));
        return times;
    };
    int stretches = 0;
    // Nine points, at 0, 1, 2, 5, 6, 7, 8, 11 and 12 s. Comparing the sets shows both that no
    // point is missing and that none was drawn for a miss.
    EXPECT_EQ(drawnTimes(0, &stretches), ch1Times);
    EXPECT_EQ(stretches, 3); // 0-2, 5-8, 11-12 s
    // CH2 also lacks 6 and 7 s, which leaves the points at 5 and 8 s each as a stretch of its own.
    EXPECT_EQ(drawnTimes(1, &stretches), ch2Times);
    EXPECT_EQ(stretches, 4); // 0-2, 5, 8, 11-12 s
}

// One soak run: its limits, what happens to the module on the way and the verdict expected. An
// empty function for during means that nothing happens.
struct VerdictCase {
    const char* name;
    std::function<void(SoakCriteria&)> criteria;
    std::function<void(TrendRig&)> during; // at 3.5 s of the run
    qint64 stopAtMs;                       // a user's stop; 0: the run ends by its duration
    bool passes;
    QString failureNames; // in the window's text
    QString failedAt;     // elapsed seconds of the first failure
};

TEST_F(TrendWindowTest, VerdictsForATableOfCriteriaNameTheFirstFailureAndWhen)
{
    // Changes come at 3.5 s, so the poll at 4 s is the first to see them: the bath at 27.0 is
    // above 26.0 there. The channels differ by 25.3 - 24.6 = 0.7, over 0.5 already at 0 s. Silence
    // from 4 s makes the first miss, which is allowed, and the one at 5 s breaks the limit of 1. A
    // stop at 4.2 s is dated by the last poll, at 4 s.
    const std::vector<VerdictCase> cases = {
        {"everything within limits",
         [](SoakCriteria& c) {
             c.band = SoakCriteria::Band{25.0, 1.0};
             c.maxMisses = 0;
             c.maxStdDev = 0.1;
         },
         {},
         0,
         true,
         {},
         {}},
        {"the bath leaves the band",
         [](SoakCriteria& c) {
             c.band = SoakCriteria::Band{25.0, 1.0};
         },
         [](TrendRig& r) { r.module.setBath(0, 27.0); }, 0, false, QStringLiteral("ch1"),
         QStringLiteral("4.000")},
        {"the channels are apart from the start",
         [](SoakCriteria& c) { c.channelsWithin = 0.5; },
         {},
         0,
         false,
         QStringLiteral("CH1 - CH2"),
         QStringLiteral("0.000")},
        {"a second miss", [](SoakCriteria& c) { c.maxMisses = 1; },
         [](TrendRig& r) { r.plan(r.clock.now() + 500, A::Silent); }, 0, false, QStringLiteral("漏读"),
         QStringLiteral("5.000")},
        {"stopped before its time",
         [](SoakCriteria&) {},
         {},
         4200,
         false,
         QStringLiteral("后停止"),
         QStringLiteral("4.000")},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rig is shared by all the cases and its clock runs on. This ends the silence that the
        // case with the misses leaves behind, and the next line takes back the bath of 27.0.
        rig.plan(rig.clock.now(), A::Normal);
        rig.module.setBath(0, 25.3);
        // The new window is built before the assignment destroys the old one. By then the earlier
        // case's run has ended and given the line back.
        window = std::make_unique<TrendWindow>(rig.clock, rig, services);
        // Each case has its own record, so no run is appended to the file of another case.
        window->setRecordPath(dir.filePath(QString::fromLatin1(c.name).replace(u' ', u'_') + ".csv"));
        choose(true, true, false, 1.0);
        // The limits are kept in a struct and also entered through the controls. The comparison
        // below proves that both say the same before the run is judged by them.
        SoakCriteria criteria;
        criteria.duration = 6s;
        c.criteria(criteria);
        child<QGroupBox>("groupSoak")->setChecked(true);
        child<QDoubleSpinBox>("spinDuration")->setValue(0.1);
        child<QCheckBox>("checkBand")->setChecked(criteria.band.has_value());
        if (criteria.band) {
            child<QDoubleSpinBox>("spinBandReference")->setValue(criteria.band->reference);
            child<QDoubleSpinBox>("spinBandTolerance")->setValue(criteria.band->tolerance);
        }
        child<QCheckBox>("checkWithin")->setChecked(criteria.channelsWithin.has_value());
        // When the limit is not in use its box is unchecked, and the 0 entered here must not count
        // as a limit.
        child<QDoubleSpinBox>("spinWithin")->setValue(criteria.channelsWithin.value_or(0));
        child<QCheckBox>("checkMisses")->setChecked(criteria.maxMisses.has_value());
        child<QSpinBox>("spinMisses")->setValue(criteria.maxMisses.value_or(0));
        // Unchecked by hand because no case sets a limit on faults. Left on, it would make the
        // criteria differ from the struct.
        child<QCheckBox>("checkFaults")->setChecked(false);
        child<QCheckBox>("checkStdDev")->setChecked(criteria.maxStdDev.has_value());
        child<QDoubleSpinBox>("spinStdDev")->setValue(criteria.maxStdDev.value_or(0));
        ASSERT_EQ(window->criteriaFromControls(), criteria);

        // Times are counted from here, as the clock does not start at 0 again for each case.
        const qint64 t0 = rig.clock.now();
        clickStart();
        rig.runUntil(t0 + 3500);
        if (c.during)
            c.during(rig);
        if (c.stopAtMs) {
            rig.runUntil(t0 + c.stopAtMs);
            clickStop();
        } else {
            // Well past the 6 s, so that the run has to end by itself.
            rig.runUntil(t0 + 12000);
        }
        ASSERT_EQ(window->run().state(), TrendRun::State::Ended);
        EXPECT_FALSE(rig.lent);
        EXPECT_EQ(window->verdictText(), c.passes ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
        const auto content = record();
        ASSERT_TRUE(content);
        ASSERT_FALSE(content->runs.isEmpty());
        // The latest run's lines in the record: the verdict comes first, then the failures, the
        // earliest at index 1.
        const QStringList verdicts = content->runs.back().verdicts;
        ASSERT_FALSE(verdicts.isEmpty());
        EXPECT_EQ(verdicts.front(), c.passes ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
        QFile summary(SoakJudge::summaryPathFor(window->run().recordPath()));
        ASSERT_TRUE(summary.open(QIODevice::ReadOnly)) << "no summary file";
        EXPECT_TRUE(summary.readLine().startsWith(c.passes ? "PASS" : "FAIL"));
        if (c.passes) {
            // Six seconds at one poll a second give seven rows, since both the poll at 0 s and the
            // one at 6 s belong to the run.
            EXPECT_EQ(content->rows.size(), 7u) << "polls 0 .. 6 s";
            continue;
        }
        EXPECT_TRUE(window->failureText().contains(c.failureNames)) << qPrintable(window->failureText());
        EXPECT_TRUE(window->failureText().contains(QStringLiteral("在 %1 s").arg(c.failedAt)))
            << qPrintable(window->failureText());
        ASSERT_GE(verdicts.size(), 2);
        EXPECT_TRUE(verdicts[1].contains(c.failedAt + QStringLiteral(" s"))) << qPrintable(verdicts[1]);
    }
}

TEST_F(TrendWindowTest, AFileThatCannotTakeTheRecordIsRefusedBeforeAnyPoll)
{
    QFile notARecord(dir.filePath(QStringLiteral("notes.csv")));
    ASSERT_TRUE(notARecord.open(QIODevice::WriteOnly));
    notARecord.write("name,phone\nLi,123\n");
    notARecord.close();
    // A proper record, but with the column ch1-fine where this run would write ch1. Appending to
    // it would mix two resolutions under one heading.
    QFile otherColumns(dir.filePath(QStringLiteral("other.csv")));
    ASSERT_TRUE(otherColumns.open(QIODevice::WriteOnly));
    otherColumns.write("time,elapsed_s,ch1-fine,outcome\n2026-12-31T08:00:00.000+01:00,0.000,25.30,ok\n");
    otherColumns.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a_folder.csv")));

    const QStringList paths = {notARecord.fileName(), otherColumns.fileName(),
                               dir.filePath(QStringLiteral("a_folder.csv"))};
    for (const QString& path : paths) {
        SCOPED_TRACE(qPrintable(path));
        // The content before the attempt, to show later that the refusal left it alone. For the
        // folder there is nothing to read, so it stays empty.
        const QByteArray before = QFile::exists(path) && QFileInfo(path).isFile() ? [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }() : QByteArray();
        // Counted anew for each path, because the rig's line keeps all the writes since the test
        // began.
        const std::size_t writes = rig.line.writeTimes().size();
        // At 0.1 s the 2 s below would hold some twenty polls, so a single write proves that
        // polling never began.
        choose(true, false, false, 0.1);
        window->setRecordPath(path);
        clickStart();
        rig.runUntil(rig.clock.now() + 2000);
        EXPECT_TRUE(window->noteText().startsWith(QStringLiteral("未开始")))
            << qPrintable(window->noteText());
        EXPECT_TRUE(window->noteText().contains(path)) << qPrintable(window->noteText());
        // The module's ID is asked for the record's header; no poll follows.
        EXPECT_EQ(rig.line.writeTimes().size(), writes + 1);
        EXPECT_FALSE(rig.lent);
        EXPECT_NE(window->run().state(), TrendRun::State::Polling);
        // After a refusal the user must be able to pick another file and start again without
        // reopening the window.
        EXPECT_TRUE(child<QPushButton>("cmdStart")->isEnabled());
        if (QFileInfo(path).isFile()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before) << "a refused file was changed";
        }
    }
}

TEST_F(TrendWindowTest, DefaultRecordIsNamedAfterTheModuleAndContinuedByTheNextRun)
{
    // The name is made of the start date and the module's ID, 23100. The folder Documents is not
    // created by the test, so the window has to do it.
    const QString expected =
        QDir(services.recordFolder).filePath(QStringLiteral("kt70_2026-12-31_23100.csv"));
    EXPECT_TRUE(child<QCheckBox>("checkRecord")->isChecked()) << "recording is on by default";
    choose(true, true, false, 0.5);
    // Both runs have the same date and module and so the same default file. The second must add to
    // it: 2 runs of 3 polls are 6 rows.
    for (int run = 0; run < 2; ++run) {
        clickStart();
        rig.runUntil(rig.clock.now() + 1200); // polls at 0, 0.5 and 1 s
        clickStop();
        rig.runUntil(rig.clock.now() + 500);
    }
    EXPECT_EQ(window->run().recordPath(), expected);
    EXPECT_EQ(window->recordPathText(), expected);
    const auto content = record();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->runs.size(), 2);
    EXPECT_EQ(content->rows.size(), 6u);
    // The interval is entered as 0.5 s and stands in the record in milliseconds.
    EXPECT_EQ(content->runs[0].value(QStringLiteral("interval")), QStringLiteral("500ms"));

    child<QCheckBox>("checkRecord")->setChecked(false);
    clickStart();
    rig.runUntil(rig.clock.now() + 1200);
    clickStop();
    // An empty path is how a run shows that it has no record, so the path of the run before must
    // not linger.
    EXPECT_TRUE(window->run().recordPath().isEmpty());
    EXPECT_EQ(PollCsvReader::readFile(expected)->rows.size(), 6u) << "a run without recording wrote rows";
}

TEST_F(TrendWindowTest, WithoutAnOpenPortNothingStarts)
{
    // Makes the rig's borrow return null with its reason, and the note has to pass that reason on
    // to the user.
    rig.portOpen = false;
    clickStart();
    rig.runUntil(1000);
    EXPECT_TRUE(window->noteText().contains(QStringLiteral("串口未打开"))) << qPrintable(window->noteText());
    EXPECT_TRUE(rig.line.writeTimes().empty());
    // Still Idle and not Ended, because no run came into being.
    EXPECT_EQ(window->run().state(), TrendRun::State::Idle);
}

TEST_F(TrendWindowTest, ClosingTheWindowEndsTheRunAndGivesTheLineBack)
{
    clickStart();
    rig.runUntil(2500);
    // Makes sure that the line really was lent, or the check after closing would prove nothing.
    ASSERT_TRUE(rig.lent);
    window->close();
    EXPECT_FALSE(rig.lent);
    // Counted after closing, as the polls before it are legitimate. Any write in the 3.5 s that
    // follow would come from a poller still running.
    const std::size_t writes = rig.line.writeTimes().size();
    rig.runUntil(6000);
    EXPECT_EQ(rig.line.writeTimes().size(), writes) << "polled after the window closed";
}

TEST_F(TrendWindowTest, AnUnpluggedPortLeavesAGapAndPollingResumesByItself)
{
    choose(true, false, false, 1.0);
    clickStart();
    rig.runUntil(2500);
    // Before the loss, so that attempts to reconnect fail until the port is plugged in again. The
    // polls at 3 and 4 s find no line.
    rig.plugged = false;
    rig.line.lose();
    rig.runUntil(4500);
    EXPECT_TRUE(window->noteText().contains(QStringLiteral("串口已断开"))) << qPrintable(window->noteText());
    rig.plugged = true;
    // The slot at 5 s brings the port back without a click, and the polls at 5, 6 and 7 s are
    // answered again.
    rig.runUntil(7500);
    EXPECT_TRUE(window->noteText().contains(QStringLiteral("恢复"))) << qPrintable(window->noteText());
    clickStop();
    const auto content = record();
    ASSERT_TRUE(content);
    // A lost port still gives a row for each slot: 0 to 7 s are eight rows, two of them without a
    // reply.
    ASSERT_EQ(content->rows.size(), 8u);
    for (const PollRow& row : content->rows) {
        const bool away = row.elapsed >= 3s && row.elapsed <= 4s;
        EXPECT_EQ(row.outcome, away ? PollOutcome::NoReply : PollOutcome::Ok) << row.elapsed.count();
    }
    // The line is drawn from 0 to 2 s and from 5 to 7 s and must not bridge the gap.
    EXPECT_EQ(window->plot()->drawnSegments(0).size(), 2);
}

TEST_F(TrendWindowTest, CriteriaAndChoicesAreRememberedForTheNextWindow)
{
    child<QGroupBox>("groupSoak")->setChecked(true);
    child<QDoubleSpinBox>("spinDuration")->setValue(90.0);
    child<QCheckBox>("checkBand")->setChecked(true);
    child<QDoubleSpinBox>("spinBandReference")->setValue(37.5);
    child<QDoubleSpinBox>("spinBandTolerance")->setValue(0.25);
    child<QCheckBox>("checkMisses")->setChecked(true);
    child<QSpinBox>("spinMisses")->setValue(3);
    child<QDoubleSpinBox>("spinInterval")->setValue(0.2);
    // Taken from the controls before closing, so the comparison covers all of the criteria, also
    // those not set here.
    const SoakCriteria chosen = window->criteriaFromControls();
    window->close();

    // Shares nothing with the first window but the rig and the services, so what it remembers can
    // only have come through the settings.
    TrendWindow next(rig.clock, rig, services);
    EXPECT_EQ(next.criteriaFromControls(), chosen);
    EXPECT_TRUE(next.setupFromControls().soak.has_value());
    EXPECT_EQ(next.setupFromControls().interval, 200ms);
}

TEST_F(TrendWindowTest, PlotExportsAsPng)
{
    clickStart();
    // Lets some polls happen first, and no stop is clicked, so the export also has to work while a
    // run is on.
    rig.runUntil(3000);
    const QString path = dir.filePath(QStringLiteral("plot.png"));
    ASSERT_TRUE(window->exportPlot(path));
    // Loading the file again shows that it is a readable picture: QImage is null when the file is
    // missing or cannot be decoded.
    const QImage image(path);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);
}

} // namespace
