/*
 * Turns two captured points into the B and offset a channel should be given, and predicts the
 * error those settings leave. compute() runs its checks first, then gets the exact B from the
 * points, rounds it for the register, and derives the offset by passing the modelled sensor's
 * resistance through the module's own formula. errorCurve() applies the same sensor model and
 * formula over a range of temperatures. The functions keep no state, so they can be called in any
 * order.
 */
#include "calibrate/CalibrationMath.h"

#include <cmath>

namespace {

double kelvin(double celsius)
{
    return celsius + CalibrationMath::kKelvin;
}

} // namespace

// The order decides which refusal is reported: a fault wins over whatever resistance came with it.
CalibrationRefusal CalibrationMath::checkPoint(const CalibrationPoint& point)
{
    if (point.sensorFault)
        return CalibrationRefusal::SensorFault;
    if (point.ohms >= kSaturatedOhms)
        return CalibrationRefusal::ResistanceSaturated;
    if (point.ohms <= 0.0)
        return CalibrationRefusal::ResistanceZero;
    return CalibrationRefusal::None;
}

double CalibrationMath::bFromPoints(double celsius1, double ohms1, double celsius2, double ohms2)
{
    // 10000 ohms at 25 degrees and 3588 ohms at 50 give 1.025 / 0.0002595, about 3950. Swapping
    // the points flips both signs and leaves B unchanged. Equal temperatures would divide by zero,
    // so callers rule them out first.
    return std::log(ohms1 / ohms2) / (1.0 / kelvin(celsius1) - 1.0 / kelvin(celsius2));
}

double CalibrationMath::moduleCelsius(double ohms, const ChannelSettings& settings, double r25Nominal)
{
    // NaN stands for "no reading" here, because B is a divisor and the logarithm needs a positive
    // resistance.
    if (settings.bValue == 0 || ohms <= 0.0)
        return std::nan("");
    const double inverse = 1.0 / kNominalKelvin + std::log(ohms / r25Nominal) / settings.bValue;
    return 1.0 / inverse - kKelvin + settings.offsetCelsius();
}

double CalibrationMath::sensorOhms(double celsius, const CalibrationPoint& p1, double b)
{
    return p1.ohms * std::exp(b * (1.0 / kelvin(celsius) - 1.0 / kelvin(p1.referenceCelsius)));
}

CalibrationMath::Outcome CalibrationMath::compute(const CalibrationPoint& p1, const CalibrationPoint& p2,
                                                  const Options& options)
{
    for (const CalibrationPoint* p : {&p1, &p2}) {
        if (const CalibrationRefusal r = checkPoint(*p); r != CalibrationRefusal::None)
            return {r, std::nullopt};
    }
    // Two points without an ID compare equal and pass; one with an ID and one without are refused.
    if (p1.moduleId != p2.moduleId)
        return {CalibrationRefusal::ModuleChanged, std::nullopt};
    if (std::abs(p1.referenceCelsius - p2.referenceCelsius) < kMinSpanKelvin)
        return {CalibrationRefusal::PointsTooClose, std::nullopt};

    Result result;
    result.exactB = bFromPoints(p1.referenceCelsius, p1.ohms, p2.referenceCelsius, p2.ohms);
    const double rounded = std::round(result.exactB);
    // NaN compares false with both limits, so it needs its own test before the cast to quint16.
    if (!std::isfinite(rounded) || rounded < kRegisterBMin || rounded > kRegisterBMax)
        return {CalibrationRefusal::BOutsideRegister, std::nullopt};
    if (rounded < options.documentedBMin || rounded > options.documentedBMax)
        return {CalibrationRefusal::BOutsideDocumented, std::nullopt};
    result.settings.bValue = quint16(rounded);

    // The offset is worked out with the B that the register will hold, not the exact one.
    result.zeroAtCelsius = options.zeroAtCelsius.value_or((p1.referenceCelsius + p2.referenceCelsius) / 2.0);
    const ChannelSettings noOffset{result.settings.bValue, 0};
    const double reading =
        moduleCelsius(sensorOhms(result.zeroAtCelsius, p1, result.exactB), noOffset, options.r25Nominal);
    // A target of 37.5 with a reading of 37.26 gives 2.4, stored as 2 tenths. This rounding can
    // leave up to 0.05 degree at zeroAtCelsius, which the residuals below include.
    const long tenths = std::lround((result.zeroAtCelsius - reading) * 10.0);
    if (tenths < kOffsetMinTenths || tenths > kOffsetMaxTenths)
        return {CalibrationRefusal::OffsetOutOfRange, std::nullopt};
    result.settings.offsetTenths = qint16(tenths);

    result.residual1 = moduleCelsius(p1.ohms, result.settings, options.r25Nominal) - p1.referenceCelsius;
    result.residual2 = moduleCelsius(p2.ohms, result.settings, options.r25Nominal) - p2.referenceCelsius;
    return {CalibrationRefusal::None, result};
}

std::vector<CalibrationMath::CurvePoint> CalibrationMath::errorCurve(const CalibrationPoint& p1,
                                                                     const CalibrationPoint& p2,
                                                                     const ChannelSettings& current,
                                                                     const ChannelSettings& proposed,
                                                                     double r25Nominal, double stepCelsius)
{
    std::vector<CurvePoint> curve;
    // Unlike compute(), this accepts references closer than kMinSpanKelvin, as long as they
    // differ.
    if (stepCelsius <= 0.0 || checkPoint(p1) != CalibrationRefusal::None ||
        checkPoint(p2) != CalibrationRefusal::None || p1.referenceCelsius == p2.referenceCelsius)
        return curve;
    const double b = bFromPoints(p1.referenceCelsius, p1.ohms, p2.referenceCelsius, p2.ohms);
    // The small addition keeps floor() from losing the last point when the division lands just
    // under a whole number. A step of 1 gives 120 steps and 121 points.
    const int steps = int(std::floor((kCurveTo - kCurveFrom) / stepCelsius + 1e-9));
    for (int i = 0; i <= steps; ++i) {
        const double t = kCurveFrom + i * stepCelsius;
        const double ohms = sensorOhms(t, p1, b);
        curve.push_back(
            {t, moduleCelsius(ohms, current, r25Nominal) - t, moduleCelsius(ohms, proposed, r25Nominal) - t});
    }
    return curve;
}
