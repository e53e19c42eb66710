// The trend window on the main window's port against kt70sim, whose baths change during the run: the
// record follows the changes, a silent module and a sensor fault leave empty cells, the rhythm holds.
#include "app/frmMain.h"
#include "record/PollCsvReader.h"
#include "tests/support/ToolRig.h"
#include "trend/window/TrendWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kWaitMs = 3000;

class TrendEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.start({"--baud", "19200", "--no-drift", "--id", "23100"})) << qPrintable(rig.error());
        ASSERT_TRUE(rig.openPort(19200));
        trend = qobject_cast<TrendWindow*>(rig.openTool("actionTrend"));
        ASSERT_TRUE(trend);
        trend->findChild<QComboBox*>("comboResolution")->setCurrentIndex(1); // hundredths
        trend->findChild<QCheckBox*>("checkModuleTemp")->setChecked(false);
        trend->findChild<QDoubleSpinBox*>("spinInterval")->setValue(0.2);
        trend->setRecordPath(dir.filePath("run.csv"));
    }
    const RunStatistics* stats() const { return trend->run().statistics(); }
    bool waitFor(const std::function<bool()>& done) const
    {
        return QTest::qWaitFor([&] { return stats() && done(); }, kWaitMs);
    }
    std::optional<double> ch1() const { return stats()->reading(0).current(); }

    ToolRig rig;
    QTemporaryDir dir;
    TrendWindow* trend = nullptr;
};

TEST_F(TrendEndToEnd, TheRecordFollowsTheBathsThroughSilenceAndAFault)
{
    trend->start();
    ASSERT_TRUE(waitFor([&] { return stats()->polls() >= 5; })) << qPrintable(trend->noteText());
    EXPECT_TRUE(rig.window().portLent());
    ASSERT_EQ(rig.sim().command("bath 1 30.0"), "ok bath 1 30.0");
    ASSERT_TRUE(waitFor([&] { return ch1() && *ch1() > 29.9; })) << "the new bath never showed";
    ASSERT_EQ(rig.sim().command("mute"), "ok mute");
    ASSERT_TRUE(waitFor([&] { return stats()->misses() >= 2; }));
    ASSERT_EQ(rig.sim().command("unmute"), "ok unmute");
    ASSERT_TRUE(waitFor([&] { return ch1().has_value(); })) << "polling did not resume";
    ASSERT_EQ(rig.sim().command("fault 2 on"), "ok fault 2 on");
    ASSERT_TRUE(waitFor([&] { return stats()->faults() >= 1; }));
    ASSERT_EQ(rig.sim().command("fault 2 off"), "ok fault 2 off");
    ASSERT_TRUE(waitFor([&] { return stats()->reading(1).current().has_value(); }));
    const int polls = stats()->polls();
    ASSERT_TRUE(waitFor([&] { return stats()->polls() >= polls + 5; }));
    trend->stop();
    EXPECT_FALSE(rig.window().portLent());

    QString why;
    const auto content = PollCsvReader::readFile(dir.filePath("run.csv"), &why);
    ASSERT_TRUE(content) << qPrintable(why);
    EXPECT_EQ(content->header().moduleId, std::optional<quint16>(23100));
    ASSERT_EQ(int(content->rows.size()), stats()->polls());
    const PollRow& first = content->rows.front();
    const PollRow& last = content->rows.back();
    ASSERT_TRUE(first.values[0] && last.values[0]);
    EXPECT_NEAR(*first.values[0], 25.3, 0.05);
    EXPECT_NEAR(*last.values[0], 30.0, 0.05);
    EXPECT_NEAR(*last.values[1], 24.6, 0.05);
    int silent = 0, faulted = 0;
    for (const PollRow& row : content->rows) {
        if (row.outcome == PollOutcome::NoReply) {
            ++silent;
            EXPECT_FALSE(row.values[0] || row.values[1]) << "a value in a row without reply";
        }
        if (row.outcome == PollOutcome::Fault) {
            ++faulted;
            EXPECT_TRUE(row.values[0].has_value());
            EXPECT_FALSE(row.values[1].has_value()) << "a faulted sensor recorded as a value";
        }
    }
    EXPECT_GE(silent, 2);
    EXPECT_GE(faulted, 1);

    // The rhythm, in what holds however loaded the machine is: no poll before its slot and never two in
    // one (each row at or after row index × interval), and no gross stretch of the gaps. The exact slots
    // are checked on the virtual clock; here a late timer may only push a poll back.
    constexpr qint64 interval = 200;
    std::vector<qint64> gaps;
    for (std::size_t i = 0; i < content->rows.size(); ++i) {
        EXPECT_GE(content->rows[i].elapsed.count(), qint64(i) * interval - 1) << "row " << i << " came early";
        if (i > 0)
            gaps.push_back((content->rows[i].elapsed - content->rows[i - 1].elapsed).count());
    }
    std::nth_element(gaps.begin(), gaps.begin() + qsizetype(gaps.size() / 2), gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], interval * 3 / 2);
}

} // namespace
