// When a channel counts as settled, what a capture averages, and the refusals of a capture.
#include "calibrate/StabilityWindow.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Passed to each capture and read back from the point in the first test, so it only has to be one
// fixed value.
const QDateTime kTime(QDate(2026, 12, 31), QTime(8, 0, 0));

// A capture that succeeded comes back as None, so a test expecting a refusal fails on the
// comparison instead of on a bad variant access.
CalibrationRefusal refusalOf(const std::variant<CalibrationPoint, CalibrationRefusal>& v)
{
    return std::holds_alternative<CalibrationRefusal>(v) ? std::get<CalibrationRefusal>(v)
                                                         : CalibrationRefusal::None;
}

TEST(StabilityWindowTest, StableOnceFullAndQuietThenCaptureAveragesTheWindow)
{
    StabilityWindow w(4, 0.02, 60s);
    w.start(0ms);
    // Cooling in the bath: 0.5 °C steps are far from settled.
    for (int i = 0; i < 4; ++i)
        w.add(1000ms * i, 30000 + 500 * i, 2.0 - 0.5 * i);
    // The window is full here, so the spread alone decides: 2.0, 1.5, 1.0 and 0.5 have an sd of
    // about 0.65 against the 0.02 allowed.
    EXPECT_FALSE(w.isStable());
    EXPECT_EQ(refusalOf(w.capture(0.0, 23100, kTime)), CalibrationRefusal::NotStable);
    // Settled: 0.01 .. 0.04 °C, sd 0.0129 (deviations -0.015 -0.005 0.005 0.015, squares 0.0005, /3).
    const double ohms[] = {33600, 33610, 33620, 33650};
    for (int i = 0; i < 4; ++i) {
        // The times go on from the cooling samples at 0 to 3 s. Each sample pushes out the oldest,
        // and the last cooling one (0.5) leaves only with the fourth settled one, hence i == 3.
        w.add(std::chrono::seconds(4 + i), ohms[i], 0.04 - 0.01 * i);
        EXPECT_EQ(w.isStable(), i == 3) << i;
    }
    EXPECT_NEAR(*w.stdDev(), std::sqrt(0.0005 / 3), 1e-12);
    const auto captured = w.capture(0.0, 23100, kTime);
    ASSERT_TRUE(std::holds_alternative<CalibrationPoint>(captured));
    const CalibrationPoint& p = std::get<CalibrationPoint>(captured);
    // 134480 / 4 = 33620. The uneven last value keeps the mean apart from the median, 33615.
    EXPECT_DOUBLE_EQ(p.ohms, 33620.0);
    EXPECT_NEAR(*p.moduleCelsius, 0.025, 1e-12);
    EXPECT_EQ(p.referenceCelsius, 0.0);
    EXPECT_EQ(p.moduleId, 23100);
    EXPECT_EQ(p.captured, kTime);
}

TEST(StabilityWindowTest, ThresholdTheUserChanges)
{
    StabilityWindow w(3, 0.001, 60s);
    w.start(0ms);
    for (int i = 0; i < 3; ++i)
        w.add(std::chrono::seconds(i), 10000, 25.0 + 0.01 * i);
    EXPECT_FALSE(w.isStable()) << "sd 0.01 over 0.001";
    // No sample is added in between, so the new threshold has to be applied to the readings
    // already held.
    w.setThreshold(0.01);
    EXPECT_TRUE(w.isStable());
}

TEST(StabilityWindowTest, MissEmptiesTheWindowAndAFaultRefusesTheCapture)
{
    StabilityWindow w(3, 0.05, 60s);
    w.start(0ms);
    for (int i = 0; i < 3; ++i)
        w.add(std::chrono::seconds(i), 10000, 25.0);
    ASSERT_TRUE(w.isStable());
    // One miss without a fault drops all three readings, and the capture then reports the empty
    // window as NotStable.
    w.addMiss(3s, false);
    EXPECT_FALSE(w.isStable());
    EXPECT_EQ(w.filled(), 0);
    EXPECT_EQ(refusalOf(w.capture(25.0, 1, kTime)), CalibrationRefusal::NotStable);
    // The window is still empty, so this also shows that a fault takes precedence over NotStable.
    w.addMiss(4s, true);
    EXPECT_EQ(refusalOf(w.capture(25.0, 1, kTime)), CalibrationRefusal::SensorFault);
}

TEST(StabilityWindowTest, SaturatedOrShortedSensorIsRefusedThoughSteady)
{
    for (const double ohms : {65535.0, 0.0}) {
        StabilityWindow w(3, 0.05, 60s);
        w.start(0ms);
        for (int i = 0; i < 3; ++i)
            w.add(std::chrono::seconds(i), ohms, -40.0);
        // Steadiness is asserted first, so the refusal below can come only from the resistance and
        // not from the spread.
        ASSERT_TRUE(w.isStable());
        EXPECT_EQ(refusalOf(w.capture(-40.0, 1, kTime)),
                  ohms > 0 ? CalibrationRefusal::ResistanceSaturated : CalibrationRefusal::ResistanceZero);
    }
}

TEST(StabilityWindowTest, TimeLimitCountsFromStart)
{
    StabilityWindow w(3, 0.01, 30s);
    w.start(100s);
    for (int i = 0; i < 40; ++i) {
        const std::chrono::milliseconds now = 100s + std::chrono::seconds(i);
        // Readings swinging 0.1 to either side keep the sd of any three near 0.115, far over 0.01,
        // so the window never settles in this loop.
        w.add(now, 10000, 25.0 + (i % 2 ? 0.1 : -0.1));
        // Elapsed time runs from 100 s, not from zero, and reaching the limit exactly (i = 30)
        // already counts as timed out.
        EXPECT_EQ(w.timedOut(now), i >= 30) << i;
    }
    // Settling late still counts: a stable window is never timed out.
    for (int i = 40; i < 43; ++i)
        w.add(100s + std::chrono::seconds(i), 10000, 25.0);
    EXPECT_FALSE(w.timedOut(143s));
}

} // namespace
