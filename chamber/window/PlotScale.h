#pragma once

#include <QString>

// An axis that reads at a glance: its ends and ticks on round values (24.0, 24.5, 25.0 ... or whole
// seconds, whole minutes), the step 1, 2 or 5 times a power of ten, and labels to the step's places.
struct PlotScale {
    double min = 0;
    double max = 1;
    double step = 1;
    int decimals = 0;

    // At most maxTicks + 1 ticks over lo .. hi (hi == lo gets a small span around it).
    static PlotScale fit(double lo, double hi, int maxTicks);
    // The time axis over 0 .. seconds: seconds up to three minutes, then whole minutes. unit is "s"
    // or "min", divisor what a time in seconds is divided by to be drawn in it.
    struct Time;
    static Time fitTime(double seconds, int maxTicks);

    int tickCount() const;
    QString label(double value) const;
};

struct PlotScale::Time {
    PlotScale scale;
    double divisor = 1; // 1 for seconds, 60 for minutes
    QString unit;       // "s" or "min"
};
