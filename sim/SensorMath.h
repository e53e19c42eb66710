#pragma once

#include <QtGlobal>

#include <optional>

// The NTC thermistor equations the module works with (the B-parameter form of Steinhart-Hart):
//   R(T) = R25 * exp(B * (1/T - 1/298.15 K))
//   T(R) = 1 / (1/298.15 K + ln(R / R25) / B)
namespace SensorMath {

constexpr double kKelvin = 273.15;
constexpr double kReferenceKelvin = 25.0 + kKelvin;

// The resistance of a sensor with this R25 and true B at the given temperature, in ohms.
double resistanceOhms(double celsius, double r25, double b);
// The temperature the module computes from a resistance with its nominal R25 and configured B;
// nothing when B is 0 or the resistance is not positive.
std::optional<double> celsiusFrom(double ohms, double nominalR25, double b);

} // namespace SensorMath
