/*
 * Feeds each sample to two stores: a fixed row of time buckets covering the whole run, and a queue
 * of the latest raw samples. When a time falls past the last bucket, neighbouring buckets are
 * merged and the width doubles, so memory stays bounded. Both views rebuild their line segments on
 * each call, and an open flag carried from point to point decides whether the next one extends the
 * current segment or starts another.
 */
#include "toolkit/PlotDecimator.h"

#include <algorithm>
#include <cmath>

namespace {

QPointF point(qint64 t, double v)
{
    return QPointF(double(t) / 1000.0, v);
}

// Appends a point to the open segment, or starts one.
void extend(QList<QList<QPointF>>& out, bool* open, QPointF p)
{
    if (!*open)
        out.append(QList<QPointF>());
    out.last().append(p);
    *open = true;
}

} // namespace

PlotDecimator::PlotDecimator(int buckets, int recent)
    : m_buckets(std::size_t(std::max(buckets, 2))), m_recentCapacity(std::size_t(std::max(recent, 0)))
{
}

void PlotDecimator::clear()
{
    std::fill(m_buckets.begin(), m_buckets.end(), Bucket{});
    m_recent.clear();
    m_width = std::chrono::milliseconds(1);
    m_origin.reset();
}

void PlotDecimator::add(std::chrono::milliseconds elapsed, std::optional<double> value)
{
    // NaN or infinity counts as a miss: NaN would fail the min and max comparisons and reach the
    // chart as a point.
    if (value && !std::isfinite(*value))
        value.reset();
    const qint64 t = elapsed.count();
    // The first sample sets the origin even when it is a miss.
    if (!m_origin)
        m_origin = t;
    addToBucket(t, value);
    if (m_recentCapacity == 0)
        return;
    if (m_recent.size() == m_recentCapacity)
        m_recent.pop_front();
    m_recent.push_back({t, value});
}

void PlotDecimator::addToBucket(qint64 t, std::optional<double> value)
{
    const qint64 offset = std::max<qint64>(t - *m_origin, 0);
    // With 2048 buckets of 1 ms, offset 2048 is one past the end; one widening makes the width 2
    // ms and the index 1024. A long pause may take several rounds.
    while (offset / m_width.count() >= qint64(m_buckets.size()))
        widen();
    Bucket& b = m_buckets[std::size_t(offset / m_width.count())];
    // A miss after a value is only provisionally after: the next value in this bucket turns it
    // into an inside gap.
    if (!value) {
        (b.used ? b.gapAfter : b.gapBefore) = true;
        return;
    }
    const Point p{t, *value};
    if (!b.used) {
        b.first = b.min = b.max = p;
        b.used = true;
    } else if (b.gapAfter) {
        b.gapInside = true;
        b.gapAfter = false;
    }
    b.last = p;
    if (p.v < b.min.v)
        b.min = p;
    if (p.v > b.max.v)
        b.max = p;
}

// Twice the width: bucket pairs become one, the upper half is free again.
void PlotDecimator::widen()
{
    const std::size_t n = m_buckets.size();
    // Merging in place works because slot i is written only after slots 2i and 2i + 1 are read,
    // and no later step reads a slot already written. With an odd count the last bucket has no
    // partner and moves down alone.
    for (std::size_t i = 0; i < n; ++i) {
        Bucket merged = i * 2 < n ? m_buckets[i * 2] : Bucket{};
        if (i * 2 + 1 < n)
            merged = merge(merged, m_buckets[i * 2 + 1]);
        m_buckets[i] = merged;
    }
    m_width *= 2;
}

// a holds the earlier times, b the later ones.
PlotDecimator::Bucket PlotDecimator::merge(const Bucket& a, const Bucket& b)
{
    if (!a.used) {
        Bucket m = b;
        m.gapBefore = m.gapBefore || a.gapBefore;
        return m;
    }
    // An unused bucket records its misses in gapBefore, so b's misses now follow a's last value.
    if (!b.used) {
        Bucket m = a;
        m.gapAfter = m.gapAfter || b.gapBefore;
        return m;
    }
    Bucket m = a;
    // With values on both sides, a miss after a's last or before b's first now lies between the
    // merged bucket's first and last.
    m.gapInside = a.gapInside || a.gapAfter || b.gapBefore || b.gapInside;
    m.gapAfter = b.gapAfter;
    m.last = b.last;
    if (b.min.v < m.min.v)
        m.min = b.min;
    if (b.max.v > m.max.v)
        m.max = b.max;
    return m;
}

// A bucket's first, lowest, highest and last values in time order. Where a miss falls between them
// they stay unconnected, since its place among them is no longer known.
void PlotDecimator::appendBucket(const Bucket& b, QList<QList<QPointF>>& out, bool* open)
{
    if (b.gapBefore)
        *open = false;
    if (!b.used)
        return;
    Point points[] = {b.first, b.min, b.max, b.last};
    std::sort(std::begin(points), std::end(points), [](const Point& x, const Point& y) { return x.t < y.t; });
    // One sample can fill several roles, such as first and lowest; equal times are adjacent after
    // the sort and collapse to one point.
    const Point* end = std::unique(std::begin(points), std::end(points),
                                   [](const Point& x, const Point& y) { return x.t == y.t; });
    for (const Point* p = points; p != end; ++p) {
        if (p != points && b.gapInside)
            *open = false;
        extend(out, open, point(p->t, p->v));
    }
    if (b.gapAfter)
        *open = false;
}

QList<QList<QPointF>> PlotDecimator::segments() const
{
    QList<QList<QPointF>> out;
    bool open = false;
    for (const Bucket& b : m_buckets)
        appendBucket(b, out, &open);
    return out;
}

QList<QList<QPointF>> PlotDecimator::recentSegments(std::chrono::milliseconds span) const
{
    QList<QList<QPointF>> out;
    if (m_recent.empty())
        return out;
    const qint64 from = m_recent.back().t - span.count();
    // Raw samples suffice when they reach back to the start of the span, or when the oldest one
    // held is from the start of the run and nothing earlier exists.
    const bool covered = m_recent.front().t <= from || m_recent.front().t == *m_origin;
    if (!covered) {
        for (const QList<QPointF>& segment : segments()) {
            QList<QPointF> kept;
            for (const QPointF& p : segment) {
                if (p.x() * 1000.0 >= double(from))
                    kept.append(p);
            }
            if (!kept.isEmpty())
                out.append(kept);
        }
        return out;
    }
    bool open = false;
    for (const Sample& s : m_recent) {
        if (s.t < from)
            continue;
        if (s.value)
            extend(out, &open, point(s.t, *s.value));
        else
            open = false;
    }
    return out;
}
