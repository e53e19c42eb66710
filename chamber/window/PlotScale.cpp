#include "chamber/window/PlotScale.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest step of 1, 2 or 5 times a power of ten that spans range in at most maxTicks steps.
double roundStep(double range, int maxTicks)
{
    const double rough = range / std::max(1, maxTicks);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough * (1 - 1e-9))
            return m * power;
    return 10 * power;
}

int placesOf(double step)
{
    return std::max(0, int(std::ceil(-std::log10(step) - 1e-9)));
}

} // namespace

PlotScale PlotScale::fit(double lo, double hi, int maxTicks)
{
    if (hi < lo)
        std::swap(lo, hi);
    if (hi - lo <= 0) { // a flat line, drawn in the middle of a small span
        const double pad = std::max(std::abs(lo) * 0.01, 0.1) / 2;
        lo -= pad;
        hi += pad;
    }
    PlotScale s;
    s.step = roundStep(hi - lo, maxTicks);
    // Widen until the rounded ends hold the data in maxTicks steps.
    for (;;) {
        s.min = std::floor(lo / s.step + 1e-9) * s.step;
        s.max = std::ceil(hi / s.step - 1e-9) * s.step;
        if (s.max <= s.min)
            s.max = s.min + s.step;
        if (s.tickCount() <= maxTicks + 1)
            break;
        s.step = roundStep(s.step * 1.5, 1);
    }
    s.decimals = placesOf(s.step);
    return s;
}

PlotScale::Time PlotScale::fitTime(double seconds, int maxTicks)
{
    constexpr double kMinutesFrom = 180;
    Time t;
    if (seconds > kMinutesFrom) {
        t.divisor = 60;
        t.unit = QStringLiteral("min");
    } else {
        t.unit = QStringLiteral("s");
    }
    t.scale = fit(0, std::max(seconds / t.divisor, 1.0), maxTicks);
    // Whole seconds or minutes: never a step below one.
    if (t.scale.step < 1) {
        t.scale.step = 1;
        t.scale.max = std::ceil(t.scale.max);
        t.scale.decimals = 0;
    }
    return t;
}

int PlotScale::tickCount() const
{
    return int(std::lround((max - min) / step)) + 1;
}

QString PlotScale::label(double value) const
{
    return QString::number(value, 'f', decimals);
}
