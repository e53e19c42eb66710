/*
 * Sorts its own copy of the measurements and reads minimum, median and maximum from it; no samples
 * leave all the figures at 0.
 */
#include "bench/SampleStats.h"

#include <algorithm>

SampleStats SampleStats::of(QVector<double> samples)
{
    SampleStats stats;
    stats.count = int(samples.size());
    if (samples.isEmpty())
        return stats;
    std::sort(samples.begin(), samples.end());
    const qsizetype n = samples.size();
    stats.min = samples.front();
    stats.max = samples.back();
    // Of four samples it averages the second and third, of five it takes the third.
    stats.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return stats;
}

QString SampleStats::text(const QString& unit) const
{
    return QStringLiteral("min %1, median %2, max %3 %4 (%5 samples)")
        .arg(min, 0, 'f', 1)
        .arg(median, 0, 'f', 1)
        .arg(max, 0, 'f', 1)
        .arg(unit)
        .arg(count);
}
