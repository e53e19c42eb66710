// Plot decimation: bounded memory over long runs, spikes kept, never a line across a miss.
#include "toolkit/PlotDecimator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

std::size_t pointCount(const QList<QList<QPointF>>& segments)
{
    std::size_t n = 0;
    for (const auto& s : segments)
        n += std::size_t(s.size());
    return n;
}

// No two connected points may have a miss between them, and points only go forward in time.
void expectNoLineAcrossAMiss(const QList<QList<QPointF>>& segments, const std::vector<double>& missSeconds)
{
    double previous = -1.0;
    for (const auto& segment : segments) {
        for (qsizetype i = 0; i < segment.size(); ++i) {
            ASSERT_GT(segment[i].x(), previous);
            previous = segment[i].x();
            if (i == 0)
                continue;
            for (double g : missSeconds) {
                ASSERT_FALSE(g > segment[i - 1].x() && g < segment[i].x())
                    << "line from " << segment[i - 1].x() << " to " << segment[i].x()
                    << " crosses the miss at " << g;
            }
        }
    }
}

struct LongRun {
    const char* name;
    std::chrono::milliseconds interval;
    int polls;
};

void PrintTo(const LongRun& r, std::ostream* os)
{
    *os << r.name;
}

class PlotDecimatorLongRunTest : public testing::TestWithParam<LongRun> {};

// A day at 1 s and an hour at 100 ms: storage stays what it was at the start, the plot stays within
// four points per bucket, a single spike and every miss survive.
TEST_P(PlotDecimatorLongRunTest, MemoryBoundedSpikeAndMissesKept)
{
    const LongRun& run = GetParam();
    PlotDecimator d(512, 1000);
    std::vector<double> misses;
    const int spikeAt = run.polls * 3 / 7;
    for (int i = 0; i < run.polls; ++i) {
        const std::chrono::milliseconds t = run.interval * i;
        // A miss now and then, in irregular stretches; one run of three in a row.
        if (i % 9973 == 17 || (i >= run.polls / 2 && i < run.polls / 2 + 3)) {
            d.add(t, std::nullopt);
            misses.push_back(double(t.count()) / 1000.0);
            continue;
        }
        const double v = i == spikeAt ? 30.0 : 25.0 + 0.1 * std::sin(i / 500.0);
        d.add(t, v);
    }
    EXPECT_EQ(d.bucketCount(), 512);
    EXPECT_EQ(d.recentCount(), 1000u);
    const QList<QList<QPointF>> segments = d.segments();
    EXPECT_LE(pointCount(segments), 4u * 512u);
    EXPECT_GE(pointCount(segments), 512u) << "the plot still has detail";

    bool spike = false;
    for (const auto& s : segments) {
        for (const QPointF& p : s)
            spike = spike || p.y() == 30.0;
    }
    EXPECT_TRUE(spike);
    expectNoLineAcrossAMiss(segments, misses);
    // Each stretch of misses is a break of its own, however wide the buckets have become; a miss
    // inside a bucket leaves at most its four points apart.
    const std::size_t stretches = misses.size() - 2;
    EXPECT_GE(std::size_t(segments.size()), stretches + 1);
    EXPECT_LE(std::size_t(segments.size()), 3 * stretches + 1);
}

INSTANTIATE_TEST_SUITE_P(Runs, PlotDecimatorLongRunTest,
                         testing::Values(LongRun{"day_at_1s", 1000ms, 86400},
                                         LongRun{"hour_at_100ms", 100ms, 36000}),
                         [](const testing::TestParamInfo<LongRun>& info) { return info.param.name; });

TEST(PlotDecimatorTest, ShortRunComesOutAsItWent)
{
    PlotDecimator d(64, 100);
    d.add(0ms, 1.0);
    d.add(100ms, 2.0);
    d.add(200ms, std::nullopt);
    d.add(300ms, 3.0);
    d.add(400ms, 4.0);
    const QList<QList<QPointF>> expected{{{0.0, 1.0}, {0.1, 2.0}}, {{0.3, 3.0}, {0.4, 4.0}}};
    EXPECT_EQ(d.segments(), expected);
    EXPECT_EQ(d.recentSegments(1h), expected);
}

// Misses that share a bucket with values, at every place among them, after heavy widening.
TEST(PlotDecimatorTest, MissesInsideWideBucketsNeverGetBridged)
{
    PlotDecimator d(8, 0);
    std::vector<double> misses;
    for (int i = 0; i < 4000; ++i) {
        const std::chrono::milliseconds t = 1000ms * i;
        if ((i * 7919) % 61 == 0) {
            d.add(t, std::nullopt);
            misses.push_back(double(i));
        } else {
            d.add(t, double((i * 31) % 17));
        }
    }
    EXPECT_EQ(d.bucketCount(), 8);
    const QList<QList<QPointF>> segments = d.segments();
    EXPECT_LE(pointCount(segments), 32u);
    expectNoLineAcrossAMiss(segments, misses);
}

TEST(PlotDecimatorTest, RecentViewKeepsEverySampleThenFallsBackToBuckets)
{
    PlotDecimator d(16, 50);
    for (int i = 0; i < 1000; ++i)
        d.add(100ms * i, i == 990 ? std::nullopt : std::optional(double(i)));
    // The last 3 s (96.9 .. 99.9 s) are in the ring: the miss at 99.0 s splits them.
    const QList<QList<QPointF>> recent = d.recentSegments(3s);
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0].first(), QPointF(96.9, 969.0));
    EXPECT_EQ(recent[0].last(), QPointF(98.9, 989.0));
    EXPECT_EQ(recent[1].first(), QPointF(99.1, 991.0));
    EXPECT_EQ(recent[1].last(), QPointF(99.9, 999.0));
    // 20 s is more than the ring holds: the buckets answer, from 79.9 s on.
    const QList<QList<QPointF>> wider = d.recentSegments(20s);
    ASSERT_FALSE(wider.isEmpty());
    EXPECT_GE(wider.first().first().x(), 79.9);
    EXPECT_LE(pointCount(wider), 4u * 16u);
    EXPECT_EQ(wider.last().last(), QPointF(99.9, 999.0));
}

TEST(PlotDecimatorTest, ClearStartsAgain)
{
    PlotDecimator d(8, 10);
    for (int i = 0; i < 100; ++i)
        d.add(1000ms * i, 1.0);
    d.clear();
    EXPECT_TRUE(d.segments().isEmpty());
    EXPECT_EQ(d.bucketWidth(), 1ms);
    d.add(5000ms, 2.0);
    EXPECT_EQ(d.segments(), (QList<QList<QPointF>>{{{5.0, 2.0}}}));
}

} // namespace
