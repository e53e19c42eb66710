// Statistics of a run with misses and faults, drift, and the channel difference.
#include "trend/RunStatistics.h"
#include "toolkit/RunningStats.h"
#include "trend/DriftFit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

const ReadingColumns kTwoChannels{{ReadingColumn::Reading::Ch1, Resolution::Hundredths},
                                  {ReadingColumn::Reading::Ch2, Resolution::Hundredths}};

PollRow row(std::chrono::milliseconds elapsed, std::optional<double> ch1, std::optional<double> ch2,
            PollOutcome outcome = PollOutcome::Ok)
{
    return PollRow{QDateTime(), elapsed, std::nullopt, {ch1, ch2}, outcome};
}

// CH1: 25.0, 25.2, -, 24.8, (fault), 25.4 -> four values, mean 25.1, deviations -0.1 0.1 -0.3 0.3,
// squares sum 0.2, sample variance 0.2/3, sd 0.258199. CH2 faults on poll 4 only.
std::vector<PollRow> runWithMissesAndFaults()
{
    return {
        row(0ms, 25.0, 24.9),
        row(1000ms, 25.2, 25.0),
        row(2000ms, std::nullopt, std::nullopt, PollOutcome::NoReply),
        row(3000ms, 24.8, std::nullopt, PollOutcome::Fault),
        row(4000ms, std::nullopt, 25.1, PollOutcome::Fault),
        row(5000ms, 25.4, 25.2),
        row(6000ms, std::nullopt, std::nullopt, PollOutcome::CheckFailed),
    };
}

TEST(RunStatisticsTest, RunWithMissesAndFaults)
{
    RunStatistics stats(kTwoChannels);
    for (const PollRow& r : runWithMissesAndFaults())
        stats.add(r);

    EXPECT_EQ(stats.polls(), 7);
    EXPECT_EQ(stats.misses(), 2);
    EXPECT_EQ(stats.faults(), 2);

    const RunningStats& ch1 = stats.reading(0);
    EXPECT_EQ(ch1.values(), 4);
    EXPECT_EQ(ch1.polls(), 7);
    EXPECT_EQ(ch1.misses(), 2);
    EXPECT_EQ(ch1.faults(), 1);
    EXPECT_DOUBLE_EQ(*ch1.min(), 24.8);
    EXPECT_DOUBLE_EQ(*ch1.max(), 25.4);
    EXPECT_NEAR(*ch1.mean(), 25.1, 1e-12);
    EXPECT_NEAR(*ch1.stdDev(), std::sqrt(0.2 / 3), 1e-12);
    EXPECT_FALSE(ch1.current()) << "the last poll missed";

    // CH2: 24.9 25.0 25.1 25.2 -> mean 25.05, sd sqrt(0.05/3).
    const RunningStats& ch2 = stats.reading(1);
    EXPECT_EQ(ch2.values(), 4);
    EXPECT_EQ(ch2.faults(), 1);
    EXPECT_NEAR(*ch2.mean(), 25.05, 1e-12);
    EXPECT_NEAR(*ch2.stdDev(), std::sqrt(0.05 / 3), 1e-12);

    // Both channels came at 0, 1 and 5 s: differences 0.1, 0.2, 0.2.
    ASSERT_NE(stats.difference(), nullptr);
    EXPECT_EQ(stats.difference()->stats().values(), 3);
    EXPECT_NEAR(*stats.difference()->stats().mean(), 0.5 / 3, 1e-12);
    EXPECT_NEAR(*stats.difference()->maxAbs(), 0.2, 1e-12);
}

TEST(RunStatisticsTest, NothingBeforeValuesAndNoDifferenceWithOneChannel)
{
    RunStatistics stats({{ReadingColumn::Reading::Ch1, Resolution::Tenths},
                         {ReadingColumn::Reading::ModuleTemperature, Resolution::Tenths}});
    EXPECT_EQ(stats.difference(), nullptr);
    stats.add(row(0ms, std::nullopt, std::nullopt, PollOutcome::NoReply));
    EXPECT_FALSE(stats.reading(0).mean());
    EXPECT_FALSE(stats.reading(0).min());
    stats.add(row(1000ms, 25.0, 31.0));
    EXPECT_EQ(stats.reading(0).current(), 25.0);
    EXPECT_FALSE(stats.reading(0).stdDev()) << "one value has no spread";
    EXPECT_FALSE(stats.driftPerHour(0));
}

// A naive sum of squares loses every digit of a 0.1 spread around 1e9; the running update does not.
TEST(RunningStatsTest, SpreadSurvivesALargeMean)
{
    RunningStats s;
    for (int i = 0; i < 100000; ++i)
        s.addValue(1e9 + (i % 2 ? 0.1 : -0.1));
    EXPECT_NEAR(*s.stdDev(), 0.1, 1e-6);
    EXPECT_NEAR(*s.mean(), 1e9, 1e-6);
}

TEST(DriftFitTest, SlopePerHourOfALineWithMissesLeftOut)
{
    RunStatistics stats(kTwoChannels);
    // CH1 rises 0.5 °C an hour over a day at 1 s; every tenth poll misses; CH2 is flat with noise
    // that averages out over each pair of polls.
    for (int s = 0; s < 86400; ++s) {
        const std::chrono::milliseconds t = std::chrono::seconds(s);
        if (s % 10 == 9) {
            stats.add(row(t, std::nullopt, std::nullopt, PollOutcome::NoReply));
            continue;
        }
        stats.add(row(t, 25.0 + 0.5 * s / 3600.0, 24.0 + (s % 2 ? 0.05 : -0.05)));
    }
    EXPECT_NEAR(*stats.driftPerHour(0), 0.5, 1e-9);
    EXPECT_NEAR(*stats.driftPerHour(1), 0.0, 1e-6);
}

TEST(DriftFitTest, HandComputedSlopeAndTooFewPoints)
{
    DriftFit fit;
    EXPECT_FALSE(fit.slopePerHour());
    fit.add(0ms, 10.0);
    EXPECT_FALSE(fit.slopePerHour());
    fit.add(0ms, 11.0);
    EXPECT_FALSE(fit.slopePerHour()) << "two values at one time give no slope";
    // Points (0 h, 10), (0 h, 11), (1 h, 13), (2 h, 13): mean t 0.75, mean v 11.75,
    // Stt = 0.5625+0.5625+0.0625+1.5625 = 2.75, Stv = 1.3125+0.5625+0.3125+1.5625 = 3.75, slope 1.363636.
    fit.add(3600000ms, 13.0);
    fit.add(7200000ms, 13.0);
    EXPECT_NEAR(*fit.slopePerHour(), 3.75 / 2.75, 1e-12);
}

} // namespace
