#pragma once

#include <QList>
#include <QPointF>

#include <chrono>
#include <deque>
#include <optional>
#include <vector>

// Keeps one plot series of a run in bounded memory, whatever its length: the whole run in a fixed
// number of time buckets whose width doubles as the run grows, each holding its first, lowest, highest
// and last value so that a spike survives, and the most recent samples as they came for the "last
// minutes" view. A missed poll or a sensor fault is a gap: a line is never drawn across it.
//
// Points are (elapsed seconds, value); a series comes out as segments, one per stretch without a gap.
class PlotDecimator {
public:
    static constexpr int kDefaultBuckets = 2048;
    static constexpr int kDefaultRecent = 6000; // ten minutes at 100 ms

    explicit PlotDecimator(int buckets = kDefaultBuckets, int recent = kDefaultRecent);

    // A value, or nothing for a poll that did not get one. Elapsed times only go forward.
    void add(std::chrono::milliseconds elapsed, std::optional<double> value);
    void clear();

    // The whole run, at most four points per bucket.
    QList<QList<QPointF>> segments() const;
    // The span up to the last sample: every sample while the recent ones cover it, else the buckets.
    QList<QList<QPointF>> recentSegments(std::chrono::milliseconds span) const;

    std::chrono::milliseconds bucketWidth() const { return m_width; }
    int bucketCount() const { return int(m_buckets.size()); }
    std::size_t recentCount() const { return m_recent.size(); }

private:
    struct Point {
        qint64 t = 0;
        double v = 0.0;
    };
    // Where the bucket's misses fall relative to its values; times only go forward, so each poll
    // knows its place when it arrives.
    struct Bucket {
        bool used = false;      // holds at least one value
        bool gapBefore = false; // a miss before the first value (or, unused, anywhere)
        bool gapInside = false; // a miss between the first and the last value
        bool gapAfter = false;  // a miss after the last value
        Point first, last, min, max;
    };
    struct Sample {
        qint64 t;
        std::optional<double> value;
    };

    void addToBucket(qint64 t, std::optional<double> value);
    void widen();
    static Bucket merge(const Bucket& a, const Bucket& b);
    static void appendBucket(const Bucket& b, QList<QList<QPointF>>& out, bool* open);

    std::vector<Bucket> m_buckets;
    std::deque<Sample> m_recent;
    std::size_t m_recentCapacity;
    std::chrono::milliseconds m_width{1};
    std::optional<qint64> m_origin;
};
