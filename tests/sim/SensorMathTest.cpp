#include "sim/SensorMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace SensorMath;

// R = R25 * exp(B * (1/T - 1/298.15 K)), worked by hand:
//   0 °C, B 3950: 1/273.15 - 1/298.15 = 3.0697569e-4 K^-1; x 3950 = 1.2125540; e^1.2125540 = 3.3620604
//                 -> 33620.60 ohms
//   37.5 °C:      1/310.65 - 1/298.15 = -1.3495962e-4; x 3950 = -0.5330905; e^-0.5330905 = 0.5867887
//                 -> 5867.89 ohms
//   25 °C:        the exponent is 0 -> R25 itself, whatever B
TEST(SensorMathResistance, BEquationAtHandComputedPoints)
{
    const struct {
        double celsius, r25, b, ohms;
    } cases[] = {
        {0.0, 10000, 3950, 33620.60}, {37.5, 10000, 3950, 5867.89}, {25.0, 10000, 3950, 10000.0},
        {25.0, 10500, 3000, 10500.0}, {100.0, 10000, 3950, 697.52},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(resistanceOhms(c.celsius, c.r25, c.b), c.ohms, 0.01) << c.celsius << " °C";
}

// T = 1 / (1/298.15 K + ln(R/R25) / B) - 273.15, worked by hand:
//   10500 ohms, nominal 10000, B 3950: ln 1.05 = 0.0487902; / 3950 = 1.2351940e-5;
//       + 1/298.15 = 3.3663684e-3; 1/that = 297.0560 K -> 23.906 °C
//   a sensor of B 3950 at 50 °C is 3588.18 ohms; ln 0.358818 = -1.0249393; / 3000 = -3.4164643e-4;
//       + 1/298.15 = 3.0123013e-3 -> 331.9645 K -> 58.815 °C (a configured B below the true B reads high)
//   10000 ohms with nominal 9800: ln(10000/9800) = 0.0202027; / 3950 -> 24.546 °C
TEST(SensorMathTemperature, InverseAtHandComputedPoints)
{
    const struct {
        double ohms, nominal, b, celsius;
    } cases[] = {
        {10000, 10000, 3950, 25.0},
        {10500, 10000, 3950, 23.906},
        {3588.18, 10000, 3000, 58.815},
        {10000, 9800, 3950, 24.546},
    };
    for (const auto& c : cases) {
        const std::optional<double> t = celsiusFrom(c.ohms, c.nominal, c.b);
        ASSERT_TRUE(t) << c.ohms;
        EXPECT_NEAR(*t, c.celsius, 0.001) << c.ohms << " ohms, B " << c.b;
    }
}

TEST(SensorMathTemperature, RoundTripWhenSensorAndModuleAgree)
{
    for (double celsius : {-40.0, -5.5, 0.0, 25.3, 37.5, 85.0, 150.0}) {
        const std::optional<double> back = celsiusFrom(resistanceOhms(celsius, 10000, 3950), 10000, 3950);
        ASSERT_TRUE(back);
        EXPECT_NEAR(*back, celsius, 1e-9);
    }
}

TEST(SensorMathTemperature, NothingWithoutAUsableBOrResistance)
{
    EXPECT_FALSE(celsiusFrom(10000, 10000, 0));
    EXPECT_FALSE(celsiusFrom(0, 10000, 3950));
    EXPECT_FALSE(celsiusFrom(-1, 10000, 3950));
    EXPECT_FALSE(celsiusFrom(NAN, 10000, 3950));
}

} // namespace
