#include "SensorMath.h"

#include <cfenv>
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

qint64 roundHalfEven(double value)
{
    constexpr double kSnap = 1e6;
    const double snapped = std::round(value * kSnap) / kSnap;
    // nearbyint rounds in the current mode, which is to-nearest-even unless someone changed it.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(snapped);
    std::fesetround(mode);
    return qint64(r);
}

} // namespace SensorMath
