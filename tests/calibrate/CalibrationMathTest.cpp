// Two-point calibration against hand-computed cases, the predicted error curve, and every refusal.
#include "calibrate/CalibrationMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The resistance of an NTC with its own R25 and B at a temperature: R25 exp(B (1/T - 1/298.15)).
CalibrationPoint sensorPoint(double celsius, double r25, double b, quint16 id = 23100)
{
    CalibrationPoint p;
    p.referenceCelsius = celsius;
    p.ohms = r25 * std::exp(b * (1.0 / (celsius + 273.15) - 1.0 / 298.15));
    p.moduleId = id;
    return p;
}

// R25 = 10000, B = 3950:
//   R(0 °C)  = 10000 exp(3950 (1/273.15 - 1/298.15)) = 10000 exp(3950 x 0.000306976) = 10000 exp(1.212554)
//            = 33620.60 ohms
//   R(50 °C) = 10000 exp(3950 (1/323.15 - 1/298.15)) = 10000 exp(-1.024939) = 3588.18 ohms
//   B back   = ln(33620.60 / 3588.18) / (1/273.15 - 1/323.15) = 2.237493 / 0.000566454 = 3950
// With the whole ohms the module reports (33621, 3588): ln(9.370401) / 0.000566454 = 3950.11.
TEST(CalibrationMathTest, HandComputedNtcGivesItsBBack)
{
    const CalibrationPoint p0 = sensorPoint(0.0, 10000, 3950);
    const CalibrationPoint p50 = sensorPoint(50.0, 10000, 3950);
    EXPECT_NEAR(p0.ohms, 33620.60, 0.01);
    EXPECT_NEAR(p50.ohms, 3588.18, 0.01);
    EXPECT_NEAR(CalibrationMath::bFromPoints(0.0, p0.ohms, 50.0, p50.ohms), 3950.0, 1e-9);
    EXPECT_NEAR(CalibrationMath::bFromPoints(0.0, 33621, 50.0, 3588), 3950.11, 0.005);
    // The order of the points does not matter.
    EXPECT_NEAR(CalibrationMath::bFromPoints(50.0, p50.ohms, 0.0, p0.ohms), 3950.0, 1e-9);
}

// The module's formula at its own nominal point and at 0 °C for the sensor above:
// 1/(1/298.15 + ln(33620.60/10000)/3950) - 273.15 = 1/(0.00335402 + 0.00030698) - 273.15 = 0.00.
TEST(CalibrationMathTest, ModuleFormula)
{
    EXPECT_NEAR(CalibrationMath::moduleCelsius(10000, {3950, 0}), 25.0, 1e-9);
    EXPECT_NEAR(CalibrationMath::moduleCelsius(10000, {3950, -15}), 23.5, 1e-9);
    EXPECT_NEAR(CalibrationMath::moduleCelsius(33620.6037, {3950, 0}), 0.0, 1e-5);
    EXPECT_TRUE(std::isnan(CalibrationMath::moduleCelsius(10000, {0, 0})));
}

struct ComputeCase {
    const char* name;
    double t1, t2, r25, trueB;
    std::optional<double> zeroAt;
    quint16 b;
    qint16 offsetTenths;
    double residual1, residual2;
};

void PrintTo(const ComputeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CalibrationComputeTest : public testing::TestWithParam<ComputeCase> {};

TEST_P(CalibrationComputeTest, BOffsetAndResiduals)
{
    const ComputeCase& c = GetParam();
    CalibrationMath::Options options;
    options.zeroAtCelsius = c.zeroAt;
    const auto outcome = CalibrationMath::compute(sensorPoint(c.t1, c.r25, c.trueB),
                                                  sensorPoint(c.t2, c.r25, c.trueB), options);
    ASSERT_EQ(outcome.refusal, CalibrationRefusal::None) << describe(outcome.refusal).toStdString();
    ASSERT_TRUE(outcome.result);
    EXPECT_NEAR(outcome.result->exactB, c.trueB, 1e-6);
    EXPECT_EQ(outcome.result->settings, (ChannelSettings{c.b, c.offsetTenths}));
    EXPECT_NEAR(outcome.result->zeroAtCelsius, c.zeroAt.value_or((c.t1 + c.t2) / 2), 1e-12);
    EXPECT_NEAR(outcome.result->residual1, c.residual1, 1e-4);
    EXPECT_NEAR(outcome.result->residual2, c.residual2, 1e-4);
}

// Hand computation for r25_5pct_high (R25 = 10500, B = 3950, points 0 and 50 °C, zero at 25 °C):
//   B is unchanged: the ratio R1/R2 does not depend on R25.
//   At 25 °C the sensor has 10500 ohms; the module reads 1/(1/298.15 + ln(1.05)/3950) - 273.15
//   = 1/(0.00335402 + 0.00001235) - 273.15 = 23.906 °C, so the offset is 25 - 23.906 = +1.094 -> 11 tenths.
//   At 0 °C: 1/(1/273.15 + 0.00001235) - 273.15 = -0.918, +1.1 -> residual +0.182;
//   at 50 °C: 1/(1/323.15 + 0.00001235) - 273.15 = 48.715, +1.1 -> residual -0.185.
const ComputeCase kComputeCases[] = {
    {"sensor_as_nominal", 0, 50, 10000, 3950, std::nullopt, 3950, 0, 0.0, 0.0},
    // The simulator's 5 % case: a sensor of B 4148 on a channel set to 3950.
    {"true_b_5pct_high", 0, 50, 10000, 4148, std::nullopt, 4148, 0, 0.0, 0.0},
    {"r25_5pct_high", 0, 50, 10500, 3950, std::nullopt, 3950, 11, 0.18151, -0.18473},
    // Zeroed at the first point: error there -0.918 -> 9 tenths; residuals -0.018 and -0.385.
    {"zero_at_first_point", 0, 50, 10500, 3950, 0.0, 3950, 9, -0.01849, -0.38473},
    {"wide_span_b3380", -10, 85, 10200, 3380, std::nullopt, 3380, 6, 0.19492, -0.14994},
    {"points_in_either_order", 50, 0, 10500, 3950, std::nullopt, 3950, 11, -0.18473, 0.18151},
};

INSTANTIATE_TEST_SUITE_P(Cases, CalibrationComputeTest, testing::ValuesIn(kComputeCases),
                         [](const testing::TestParamInfo<ComputeCase>& info) { return info.param.name; });

struct RefusalCase {
    const char* name;
    CalibrationPoint p1, p2;
    CalibrationRefusal refusal;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

CalibrationPoint withOhms(CalibrationPoint p, double ohms)
{
    p.ohms = ohms;
    return p;
}

CalibrationPoint faulted(CalibrationPoint p)
{
    p.sensorFault = true;
    return p;
}

class CalibrationRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(CalibrationRefusalTest, RefusedWithNothingToWrite)
{
    const RefusalCase& c = GetParam();
    const auto outcome = CalibrationMath::compute(c.p1, c.p2);
    EXPECT_EQ(outcome.refusal, c.refusal);
    EXPECT_FALSE(outcome.result);
    EXPECT_FALSE(describe(c.refusal).isEmpty());
}

const RefusalCase kRefusals[] = {
    {"points_9_99_k_apart", sensorPoint(20.0, 10000, 3950), sensorPoint(29.99, 10000, 3950),
     CalibrationRefusal::PointsTooClose},
    {"saturated", withOhms(sensorPoint(0, 10000, 3950), 65535), sensorPoint(50, 10000, 3950),
     CalibrationRefusal::ResistanceSaturated},
    {"zero_ohms", sensorPoint(0, 10000, 3950), withOhms(sensorPoint(50, 10000, 3950), 0),
     CalibrationRefusal::ResistanceZero},
    {"sensor_fault", sensorPoint(0, 10000, 3950), faulted(sensorPoint(50, 10000, 3950)),
     CalibrationRefusal::SensorFault},
    {"module_changed", sensorPoint(0, 10000, 3950, 23100), sensorPoint(50, 10000, 3950, 23101),
     CalibrationRefusal::ModuleChanged},
    // Equal resistances 20 K apart give B = 0; a resistance that rises with temperature gives B < 0.
    {"b_zero", withOhms(sensorPoint(0, 10000, 3950), 5000), withOhms(sensorPoint(20, 10000, 3950), 5000),
     CalibrationRefusal::BOutsideRegister},
    {"b_negative", sensorPoint(0, 10000, -3950), sensorPoint(50, 10000, -3950),
     CalibrationRefusal::BOutsideRegister},
    {"b_above_the_register", sensorPoint(40, 10000, 70000), sensorPoint(60, 10000, 70000),
     CalibrationRefusal::BOutsideRegister},
    {"b_above_the_documented", sensorPoint(40, 10000, 8000), sensorPoint(60, 10000, 8000),
     CalibrationRefusal::BOutsideDocumented},
    {"b_below_the_documented", sensorPoint(0, 10000, 1500), sensorPoint(50, 10000, 1500),
     CalibrationRefusal::BOutsideDocumented},
    // R25 twice nominal: at 40 °C the module reads 16.3 degrees low, beyond +12.7.
    {"offset_beyond_12_7", sensorPoint(20, 20000, 3950), sensorPoint(60, 20000, 3950),
     CalibrationRefusal::OffsetOutOfRange},
};

INSTANTIATE_TEST_SUITE_P(Refusals, CalibrationRefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(CalibrationMathTest, TenKelvinApartIsEnough)
{
    EXPECT_EQ(CalibrationMath::compute(sensorPoint(20, 10000, 3950), sensorPoint(30, 10000, 3950)).refusal,
              CalibrationRefusal::None);
}

TEST(CalibrationMathTest, ErrorCurveBeforeAndAfter)
{
    // A sensor of B 4148 on a channel set to 3950: the module reads -1.143 at 0 °C and +1.364 too high
    // at 50 °C (1/(1/298.15 + 4148/3950 (1/T - 1/298.15)) - 273.15), exactly right at 25 °C.
    const CalibrationPoint p1 = sensorPoint(0, 10000, 4148);
    const CalibrationPoint p2 = sensorPoint(50, 10000, 4148);
    const auto curve = CalibrationMath::errorCurve(p1, p2, {3950, 0}, {4148, 0});
    ASSERT_EQ(curve.size(), 121u);
    EXPECT_DOUBLE_EQ(curve.front().celsius, -20.0);
    EXPECT_DOUBLE_EQ(curve.back().celsius, 100.0);
    EXPECT_NEAR(curve[20].currentError, -1.14328, 1e-4);
    EXPECT_NEAR(curve[45].currentError, 0.0, 1e-9);
    EXPECT_NEAR(curve[70].currentError, 1.36398, 1e-4);
    for (const auto& p : curve)
        EXPECT_NEAR(p.newError, 0.0, 1e-6) << p.celsius;

    // With an offset the new curve is shifted by it.
    const auto shifted = CalibrationMath::errorCurve(p1, p2, {3950, 0}, {4148, 5}, 10000, 10.0);
    ASSERT_EQ(shifted.size(), 13u);
    EXPECT_NEAR(shifted[3].newError, 0.5, 1e-6);
    EXPECT_TRUE(CalibrationMath::errorCurve(withOhms(p1, 65535), p2, {3950, 0}, {4148, 0}).empty());
}

} // namespace
