// The chamber plots' axes: ends and ticks on round values, labels to the step's places, time in
// whole seconds or whole minutes.
#include "chamber/window/PlotScale.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Feeds PlotScale two tables of inputs and compares the fitted axes with values worked out by
// hand. FitRow rows become separate parameterised tests of fit(); TimeRow rows run in a loop
// through fitTime(), which also picks the unit. A new case is one more row in either table.
struct FitRow {
    const char* name;
    double lo, hi;
    double min, max, step;
    int decimals;
    const char* firstLabels; // min, min + step
};

// googletest finds this by the row's namespace and prints the name in failure messages instead of
// the struct's bytes.
void PrintTo(const FitRow& row, std::ostream* os)
{
    *os << row.name;
}

class PlotScaleFit : public ::testing::TestWithParam<FitRow> {};

TEST_P(PlotScaleFit, EndsAndTicksOnRoundValues)
{
    const FitRow& row = GetParam();
    const PlotScale s = PlotScale::fit(row.lo, row.hi, 8);
    EXPECT_DOUBLE_EQ(s.min, row.min);
    EXPECT_DOUBLE_EQ(s.max, row.max);
    EXPECT_DOUBLE_EQ(s.step, row.step);
    EXPECT_EQ(s.decimals, row.decimals);
    // Eight intervals have nine ticks, one at each end. The wide sweep uses seven, -20 to 120 by
    // 20, and so eight ticks.
    EXPECT_LE(s.tickCount(), 9);
    // These two comparisons have no tolerance, unlike EXPECT_DOUBLE_EQ: in below_zero an end that
    // rounding pushes just inside -40.3 fails here.
    EXPECT_LE(s.min, row.lo);
    EXPECT_GE(s.max, row.hi);
    EXPECT_EQ(s.label(s.min) + " " + s.label(s.min + s.step), QString::fromLatin1(row.firstLabels));
}

// The flat line has no width, so fit() must open one around it: 0.15 each side, six steps of 0.05.
// The row names become test name suffixes, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PlotScaleFit,
    ::testing::Values(FitRow{"bath_near_25", 24.13, 25.87, 24.0, 26.0, 0.5, 1, "24.0 24.5"},
                      FitRow{"tight_band", 24.95, 25.05, 24.94, 25.06, 0.02, 2, "24.94 24.96"},
                      FitRow{"wide_sweep", -5, 120, -20, 120, 20, 0, "-20 0"},
                      FitRow{"flat_line", 25, 25, 24.85, 25.15, 0.05, 2, "24.85 24.90"},
                      FitRow{"below_zero", -40.3, -39.6, -40.3, -39.6, 0.1, 1, "-40.3 -40.2"},
                      FitRow{"reversed", 26, 24, 24, 26, 0.5, 1, "24.0 24.5"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TimeRow {
    const char* name;
    double seconds;
    const char* unit;
    double max, step;
};

TEST(PlotScaleTime, WholeSecondsUpToThreeMinutesThenWholeMinutes)
{
    const TimeRow rows[] = {
        {"just_started", 0, "s", 1, 1},
        {"few_seconds", 3, "s", 3, 1},
        {"under_a_minute", 45, "s", 50, 10},
        {"three_minutes", 180, "s", 200, 50},
        {"just_over", 200, "min", 4, 1},
        {"half_an_hour", 1800, "min", 30, 5},
        {"eight_hours", 8 * 3600, "min", 500, 100},
    };
    for (const TimeRow& row : rows) {
        SCOPED_TRACE(row.name);
        const PlotScale::Time t = PlotScale::fitTime(row.seconds, 8);
        EXPECT_EQ(t.unit, QString::fromLatin1(row.unit));
        // The divisor turns seconds into the axis unit: 200 s is 3.33 min, which needs an axis to
        // 4.
        EXPECT_DOUBLE_EQ(t.divisor, QLatin1String(row.unit) == QLatin1String("min") ? 60.0 : 1.0);
        EXPECT_DOUBLE_EQ(t.scale.min, 0);
        EXPECT_DOUBLE_EQ(t.scale.max, row.max);
        EXPECT_DOUBLE_EQ(t.scale.step, row.step);
        EXPECT_EQ(t.scale.decimals, 0);
        // Checked back in seconds, so that a long run still fits: 500 min is 30000 s, above the
        // 28800 s of eight hours.
        EXPECT_GE(t.scale.max * t.divisor, row.seconds);
    }
}

} // namespace
