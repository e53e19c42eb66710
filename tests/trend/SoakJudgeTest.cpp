// Soak verdicts: a table of criteria over one run gives PASS or the first criterion that failed, and when.
#include "trend/SoakJudge.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>

using namespace std::chrono_literals;

namespace {

// The order fixes the index used throughout: values[0] is CH1, values[1] is CH2 and values[2] the
// board.
const ReadingColumns kColumns{{ReadingColumn::Reading::Ch1, Resolution::Hundredths},
                              {ReadingColumn::Reading::Ch2, Resolution::Hundredths},
                              {ReadingColumn::Reading::ModuleTemperature, Resolution::Tenths}};

// A fixed offset of one hour, which makes the +01:00 in the expected verdict text independent of
// the machine's time zone.
const QDateTime kStart(QDate(2026, 12, 31), QTime(8, 0, 0), QTimeZone(3600));

// Eleven polls 0..10 s, CH1 25.00/25.02 alternating, CH2 25.05, the board at 31.2 °C (far outside any
// bath band: the band does not judge it), one miss at 4 s.
std::vector<PollRow> baseRun()
{
    std::vector<PollRow> rows;
    for (int s = 0; s <= 10; ++s) {
        PollRow r{kStart.addSecs(s),
                  std::chrono::seconds(s),
                  std::nullopt,
                  {s % 2 ? 25.02 : 25.0, 25.05, 31.2},
                  PollOutcome::Ok};
        if (s == 4)
            r = PollRow{kStart.addSecs(s),
                        4s,
                        std::nullopt,
                        {std::nullopt, std::nullopt, std::nullopt},
                        PollOutcome::NoReply};
        rows.push_back(r);
    }
    return rows;
}

// Limits that baseRun() just meets, so one change to a row or a limit decides a case. Its single
// miss uses up maxMisses, the channels are at most 0.05 apart against 0.2, and CH1's standard
// deviation is about 0.011 against 0.1.
SoakCriteria strict()
{
    SoakCriteria c;
    c.duration = 10s;
    c.band = SoakCriteria::Band{25.0, 0.5};
    c.channelsWithin = 0.2;
    c.maxMisses = 1;
    c.maxFaults = 0;
    c.maxStdDev = 0.1;
    return c;
}

// Turns the poll at second s into one without a reply. Polls come once a second from 0, so the
// second is also the row index, and s must lie in 0 to 10. With the miss already at 4 s, one call
// goes over strict()'s limit.
void miss(std::vector<PollRow>& rows, int s)
{
    rows[std::size_t(s)].values = {std::nullopt, std::nullopt, std::nullopt};
    rows[std::size_t(s)].outcome = PollOutcome::NoReply;
}

// One change to the base run and the verdict it must give. An empty first means the run passes,
// and reading and at are then not looked at. A failure that belongs to no single column, such as
// misses or duration, leaves reading empty.
struct JudgeCase {
    const char* name;
    std::function<void(std::vector<PollRow>&, SoakCriteria&)> change;
    std::optional<int> stopAt; // the user stops after this many seconds' rows
    SoakJudge::State state;
    std::optional<SoakCriterion> first = std::nullopt;
    std::optional<ReadingColumn::Reading> reading = std::nullopt;
    std::chrono::milliseconds at{0};
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const JudgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoakJudgeTableTest : public testing::TestWithParam<JudgeCase> {};

TEST_P(SoakJudgeTableTest, VerdictAndFirstFailure)
{
    const JudgeCase& c = GetParam();
    std::vector<PollRow> rows = baseRun();
    SoakCriteria criteria = strict();
    if (c.change)
        c.change(rows, criteria);
    SoakJudge judge(criteria, kColumns);
    for (const PollRow& r : rows) {
        // Rows after the stop are held back, as polling would have ended. With stopAt at 6 the
        // judge sees seven rows, 0 to 6 s, and stop() then finds the run short of its 10 s.
        if (c.stopAt && r.elapsed > std::chrono::seconds(*c.stopAt))
            break;
        judge.add(r);
    }
    if (c.stopAt)
        judge.stop(kStart.addSecs(*c.stopAt), std::chrono::seconds(*c.stopAt));

    EXPECT_EQ(judge.state(), c.state);
    const std::optional<SoakFailure> first = judge.firstFailure();
    // Has to be an ASSERT: the lines below dereference both optionals. A passing case ends at the
    // return, with no failure to compare.
    ASSERT_EQ(first.has_value(), c.first.has_value());
    if (!first)
        return;
    EXPECT_EQ(first->criterion, *c.first);
    EXPECT_EQ(first->elapsed, c.at);
    EXPECT_EQ(first->time, kStart.addMSecs(c.at.count()));
    ASSERT_EQ(first->column.has_value(), c.reading.has_value());
    if (c.reading) {
        EXPECT_EQ(first->column->reading, *c.reading);
    }
}

// Values are chosen against strict(). For example, 25.56 is 0.56 from the reference and leaves the
// 0.5 band, while 25.3 stays inside it but is 0.25 from CH2's 25.05, over the 0.2 allowed between
// channels.
const JudgeCase kJudgeCases[] = {
    {"everything_within", nullptr, std::nullopt, SoakJudge::State::Passed, std::nullopt},
    // CH2 sits at 25.05, exactly on the edge of 25.00 +- 0.05 once the binary fractions are set aside.
    {"band_edge_is_inside", [](auto&, auto& c) { c.band->tolerance = 0.05; }, std::nullopt,
     SoakJudge::State::Passed, std::nullopt},
    {"ch2_leaves_the_band", [](auto& rows, auto&) { rows[6].values[1] = 25.56; }, std::nullopt,
     SoakJudge::State::Failed, SoakCriterion::Band, ReadingColumn::Reading::Ch2, 6s},
    {"ch1_below_the_band",
     [](auto& rows, auto& c) {
         // At 24.4 CH1 is also 0.65 from CH2. Without the channel limit, the band is the one
         // criterion this poll can fail.
         c.channelsWithin.reset();
         rows[8].values[0] = 24.4;
     },
     std::nullopt, SoakJudge::State::Failed, SoakCriterion::Band, ReadingColumn::Reading::Ch1, 8s},
    {"channels_apart", [](auto& rows, auto&) { rows[3].values[0] = 25.3; }, std::nullopt,
     SoakJudge::State::Failed, SoakCriterion::ChannelDifference, std::nullopt, 3s},
    {"second_miss_fails_at_its_poll", [](auto& rows, auto&) { miss(rows, 7); }, std::nullopt,
     SoakJudge::State::Failed, SoakCriterion::Misses, std::nullopt, 7s},
    {"misses_unlimited_without_a_limit",
     [](auto& rows, auto& c) {
         // Three misses in all, at 4, 7 and 8 s. Under strict()'s limit of 1 the run would fail at
         // 7 s.
         c.maxMisses.reset();
         miss(rows, 7);
         miss(rows, 8);
     },
     std::nullopt, SoakJudge::State::Passed, std::nullopt},
    {"sensor_fault",
     [](auto& rows, auto&) {
         // CH2 and the board keep their values, so the poll counts as a fault and not as a miss.
         // With maxFaults at 0 the first one fails the run, and no reading is named.
         rows[5].values[0].reset();
         rows[5].outcome = PollOutcome::Fault;
     },
     std::nullopt, SoakJudge::State::Failed, SoakCriterion::Faults, std::nullopt, 5s},
    // 25.4 is inside the band and 0.35 from CH2 is not judged without a channel limit, but it spreads
    // CH1 to sd 0.12: judged when the run ends.
    {"noise_judged_at_the_end",
     [](auto& rows, auto& c) {
         // CH1 then holds four values of 25.00, five of 25.02 and one of 25.4: mean 25.05, squares
         // sum 0.137, divided by 9 and rooted about 0.123, above the limit of 0.1.
         c.channelsWithin.reset();
         rows[2].values[0] = 25.4;
     },
     std::nullopt, SoakJudge::State::Failed, SoakCriterion::StdDev, ReadingColumn::Reading::Ch1, 10s},
    {"stopped_early", nullptr, 6, SoakJudge::State::Failed, SoakCriterion::Duration, std::nullopt, 6s},
    {"earliest_failure_is_first",
     [](auto& rows, auto&) {
         // The later failure is written first on purpose. The verdict must follow the time of the
         // polls: the second miss at 5 s comes before the band failure at 9 s.
         rows[9].values[0] = 26.0;
         miss(rows, 5);
     },
     std::nullopt, SoakJudge::State::Failed, SoakCriterion::Misses, std::nullopt, 5s},
    {"same_poll_band_before_difference", [](auto& rows, auto&) { rows[3].values[0] = 25.8; }, std::nullopt,
     SoakJudge::State::Failed, SoakCriterion::Band, ReadingColumn::Reading::Ch1, 3s},
};

// The case name becomes part of the test name, where GoogleTest accepts just letters, digits and
// underscores and wants no duplicates. New cases must keep to that.
INSTANTIATE_TEST_SUITE_P(Criteria, SoakJudgeTableTest, testing::ValuesIn(kJudgeCases),
                         [](const testing::TestParamInfo<JudgeCase>& info) { return info.param.name; });

TEST(SoakJudgeTest, RowsAfterTheDurationAreNotJudged)
{
    SoakJudge judge(strict(), kColumns);
    // add() returns true for the row at 10 s as well, the one that completes the duration and
    // settles the verdict.
    for (const PollRow& r : baseRun())
        EXPECT_TRUE(judge.add(r));
    EXPECT_EQ(judge.state(), SoakJudge::State::Passed);
    // Values that would fail both the band and the channel difference if they were judged. add()
    // refuses the row, the poll count stays at 11, and the later stop() does not turn the pass
    // into a failure.
    const PollRow late{kStart.addSecs(11), 11s, std::nullopt, {30.0, 20.0, 31.2}, PollOutcome::Ok};
    EXPECT_FALSE(judge.add(late));
    judge.stop(kStart.addSecs(12), 12s);
    EXPECT_EQ(judge.state(), SoakJudge::State::Passed);
    EXPECT_EQ(judge.statistics().polls(), 11);
}

TEST(SoakJudgeTest, EveryCriterionKeepsItsOwnFirstFailure)
{
    std::vector<PollRow> rows = baseRun();
    rows[3].values[0] = 25.8; // band and channel difference at 3 s
    rows[6].values[0] = 25.9; // later band failure of the same reading: not a new entry
    miss(rows, 8);            // misses at 8 s
    SoakJudge judge(strict(), kColumns);
    for (const PollRow& r : rows)
        judge.add(r);
    std::vector<std::pair<SoakCriterion, std::chrono::milliseconds>> got;
    for (const SoakFailure& f : judge.failures())
        got.emplace_back(f.criterion, f.elapsed);
    // In order of time, and for one poll the band before the difference. CH1's spread is over its
    // limit well before the end, yet it appears at 10 s because the standard deviation is judged
    // when the run ends.
    const std::vector<std::pair<SoakCriterion, std::chrono::milliseconds>> expected{
        {SoakCriterion::Band, 3s},
        {SoakCriterion::ChannelDifference, 3s},
        {SoakCriterion::Misses, 8s},
        {SoakCriterion::StdDev, 10s},
    };
    EXPECT_EQ(got, expected);
}

TEST(SoakJudgeTest, VerdictLinesNameTheFirstFailureWithItsTime)
{
    std::vector<PollRow> rows = baseRun();
    // At 6 s CH2 leaves the band and is also 0.56 from CH1, but the verdict names just the first
    // failure.
    rows[6].values[1] = 25.56;
    SoakJudge judge(strict(), kColumns);
    EXPECT_EQ(judge.verdictLines().first(), QStringLiteral("RUNNING"));
    for (const PollRow& r : rows)
        judge.add(r);
    // The value is shown with the column's two decimals, and the time both as seconds into the run
    // and as date and time with its offset. The missed poll counts among the 11 polls too.
    const QStringList expected{
        QStringLiteral("FAIL"),
        QStringLiteral("first failed: ch2-fine 25.56 °C outside 25.00 ± 0.50 °C at 6.000 s "
                       "(2026-12-31T08:00:06.000+01:00)"),
        QStringLiteral("polls 11, misses 1, faults 0, run 10.000 s"),
    };
    EXPECT_EQ(judge.verdictLines(), expected);
    // The summary opens with the same verdict lines, then goes on to the criteria and the
    // statistics, so a change to the verdict text changes the file as well.
    const QString summary = judge.summaryText();
    EXPECT_TRUE(summary.startsWith(expected.join(u'\n'))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("criteria: duration 10.000 s; band 25.00 ± 0.50 °C")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("CH1 - CH2"))) << summary.toStdString();
}

TEST(SoakJudgeTest, SummaryFileBesideTheRecord)
{
    // A .csv ending is replaced, while any other name is kept whole and extended, as run.log
    // shows.
    EXPECT_EQ(SoakJudge::summaryPathFor(QStringLiteral("/data/kt70_2026-12-31_23100.csv")),
              QStringLiteral("/data/kt70_2026-12-31_23100.summary.txt"));
    EXPECT_EQ(SoakJudge::summaryPathFor(QStringLiteral("/data/run.log")),
              QStringLiteral("/data/run.log.summary.txt"));

    QTemporaryDir dir;
    SoakJudge judge(strict(), kColumns);
    for (const PollRow& r : baseRun())
        judge.add(r);
    const QString path = SoakJudge::summaryPathFor(dir.filePath(QStringLiteral("run.csv")));
    ASSERT_TRUE(judge.writeSummary(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text holds ± and °, which take two bytes each in UTF-8, so a file written in another
    // encoding would not compare equal.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), judge.summaryText());
    QString error;
    // No folder named run.csv exists, since the summary above went to run.summary.txt. The file
    // cannot be created, and the caller must get false along with a reason.
    EXPECT_FALSE(judge.writeSummary(dir.filePath(QStringLiteral("run.csv/x.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SoakJudgeTest, PassingRunSaysPass)
{
    SoakJudge judge(strict(), kColumns);
    for (const PollRow& r : baseRun())
        judge.add(r);
    // A pass has no "first failed" line, so there are two lines, not three. The tolerated miss is
    // still reported.
    EXPECT_EQ(
        judge.verdictLines(),
        (QStringList{QStringLiteral("PASS"), QStringLiteral("polls 11, misses 1, faults 0, run 10.000 s")}));
}

} // namespace
