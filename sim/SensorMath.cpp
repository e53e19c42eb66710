#include "sim/SensorMath.h"

#include <cmath>

namespace SensorMath {

double resistanceOhms(double celsius, double r25, double b)
{
    return r25 * std::exp(b * (1.0 / (celsius + kKelvin) - 1.0 / kReferenceKelvin));
}

std::optional<double> celsiusFrom(double ohms, double nominalR25, double b)
{
    if (b == 0.0 || !(ohms > 0.0) || !(nominalR25 > 0.0))
        return std::nullopt;
    const double inverse = 1.0 / kReferenceKelvin + std::log(ohms / nominalR25) / b;
    if (!(inverse > 0.0))
        return std::nullopt;
    return 1.0 / inverse - kKelvin;
}

} // namespace SensorMath
