/*
 * Draws the readings of a run as line series over a time axis and a value axis, and moves both
 * axes along with the data. Each refresh() widens one lowest/highest pair over the readings drawn
 * and hands it, with the latest time, to follow(). Zooming and panning set m_userView, which makes
 * follow() leave the axes alone until setReadings(), setView() or resetView() clears it. Call
 * setReadings() before refresh(): points are drawn only for readings that exist.
 */
#include "trend/window/TrendPlot.h"

#include "toolkit/PlotDecimator.h"
#include "toolkit/plot/SegmentedSeries.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QEvent>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QList<QColor> kColours = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                                QColor(0x94, 0x67, 0xbd)};
// Plus zooms by 1.25 and minus by 1 / 1.25 = 0.8, so one undoes the other.
constexpr double kZoomStep = 1.25;
constexpr qreal kPanStep = 40.0; // pixels per arrow key
constexpr double kMinSpan = 0.2; // °C: a flat line still gets a readable scale
constexpr double kMinSeconds = 10.0;

} // namespace

// The chart takes ownership of both axes in addAxis(). The closing setReadings() has no names, so
// it creates no series and only gives the axes a starting range.
TrendPlot::TrendPlot(QWidget* parent)
    : QChartView(new QChart, parent), m_time(new QDateTimeAxis), m_value(new QValueAxis)
{
    setObjectName(QStringLiteral("trendPlot"));
    setRenderHint(QPainter::Antialiasing, false); // thousands of points a refresh: speed over smoothness
    setRubberBand(QChartView::RectangleRubberBand);
    setFocusPolicy(Qt::StrongFocus);
    chart()->legend()->setAlignment(Qt::AlignTop);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    m_time->setFormat(QStringLiteral("HH:mm:ss"));
    retranslate();
    m_value->setTitleText(QStringLiteral("°C"));
    m_value->setLabelFormat(QStringLiteral("%.2f"));
    chart()->addAxis(m_time, Qt::AlignBottom);
    chart()->addAxis(m_value, Qt::AlignLeft);
    setReadings({}, QDateTime::currentDateTime());
}

// Defined here, where SegmentedSeries is a complete type, because the unique_ptrs in m_readings
// must be able to delete it.
TrendPlot::~TrendPlot() = default;

void TrendPlot::retranslate()
{
    m_time->setTitleText(tr("时间"));
}

void TrendPlot::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QChartView::changeEvent(event);
}

void TrendPlot::renameReadings(const QStringList& names)
{
    for (std::size_t i = 0; i < m_readings.size() && i < std::size_t(names.size()); ++i)
        m_readings[i]->setName(names[qsizetype(i)]);
}

void TrendPlot::setReadings(const QStringList& names, const QDateTime& start)
{
    m_readings.clear();
    m_start = start;
    // Colours repeat after four: the fifth reading gets the colour of the first.
    for (int i = 0; i < names.size(); ++i)
        m_readings.push_back(std::make_unique<SegmentedSeries>(
            *chart(), QList<QAbstractAxis*>{m_time, m_value}, names[i], kColours[i % kColours.size()]));
    m_userView = false;
    const qint64 t0 = m_start.toMSecsSinceEpoch();
    m_time->setRange(QDateTime::fromMSecsSinceEpoch(t0),
                     QDateTime::fromMSecsSinceEpoch(t0 + qint64(kMinSeconds * 1000)));
    m_value->setRange(0, 1);
}

void TrendPlot::refresh(const std::vector<const PlotDecimator*>& plots)
{
    // The first point replaces these start values. If nothing is drawn they stay infinite, and
    // follow() then leaves the value axis as it is.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    double last = 0.0;
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(m_recent);
    for (std::size_t i = 0; i < plots.size() && i < m_readings.size(); ++i) {
        const QList<QList<QPointF>> segments =
            m_view == View::WholeRun ? plots[i]->segments() : plots[i]->recentSegments(span);
        drawReading(*m_readings[i], segments, &lo, &hi);
        if (!segments.isEmpty() && !segments.back().isEmpty())
            last = std::max(last, segments.back().back().x());
    }
    follow(last, lo, hi);
}

void TrendPlot::drawReading(SegmentedSeries& reading, const QList<QList<QPointF>>& segments, double* lo,
                            double* hi)
{
    for (const QList<QPointF>& segment : segments) {
        for (const QPointF& p : segment) {
            *lo = std::min(*lo, p.y());
            *hi = std::max(*hi, p.y());
        }
    }
    // The time axis counts milliseconds since the epoch: a point at 2.5 s is drawn at t0 + 2500.
    const double t0 = double(m_start.toMSecsSinceEpoch());
    reading.draw(segments, [t0](double seconds) { return t0 + seconds * 1000.0; });
}

void TrendPlot::follow(double lastSeconds, double lo, double hi)
{
    if (m_userView)
        return;
    const double t0 = double(m_start.toMSecsSinceEpoch());
    double from = 0.0;
    double to = std::max(lastSeconds, kMinSeconds);
    // The recent view has its full width from the start. With 10 minutes, a last point at 120 s
    // gives 0 to 600 s, and one at 900 s gives 300 to 900 s.
    if (m_view == View::Recent) {
        const double span = double(std::chrono::duration_cast<std::chrono::seconds>(m_recent).count());
        to = std::max(lastSeconds, span);
        from = to - span;
    }
    m_time->setRange(QDateTime::fromMSecsSinceEpoch(qint64(t0 + from * 1000.0)),
                     QDateTime::fromMSecsSinceEpoch(qint64(t0 + to * 1000.0)));
    if (m_range) {
        m_value->setRange(m_range->first, m_range->second);
        return;
    }
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return;
    // Values from 25.00 to 25.04 span less than kMinSpan, so half is 0.2 / 2 * 1.1 = 0.11 and the
    // axis gets 24.91 to 25.13 before applyNiceNumbers() adjusts it.
    const double mid = (lo + hi) / 2.0;
    const double half = std::max(hi - lo, kMinSpan) / 2.0 * 1.1;
    m_value->setRange(mid - half, mid + half);
    m_value->applyNiceNumbers();
}

void TrendPlot::setView(View view, std::chrono::minutes recent)
{
    m_view = view;
    // At least one minute, so that the recent span cannot be zero or negative.
    m_recent = std::max(recent, std::chrono::minutes(1));
    m_userView = false;
}

void TrendPlot::setValueRange(std::optional<std::pair<double, double>> range)
{
    // Takes the limits in either order: 30 and 20 become 20 and 30. Equal limits are then opened
    // by kMinSpan, as the axis needs some height.
    if (range && range->first > range->second)
        std::swap(range->first, range->second);
    if (range && range->first == range->second)
        range->second += kMinSpan;
    m_range = range;
    if (m_range)
        m_value->setRange(m_range->first, m_range->second);
}

void TrendPlot::resetView()
{
    // Only lifts the hold; the axes move at the next refresh().
    m_userView = false;
}

bool TrendPlot::exportPng(const QString& path)
{
    return grab().save(path, "PNG");
}

QList<QList<QPointF>> TrendPlot::drawnSegments(int reading) const
{
    QList<QList<QPointF>> out;
    if (reading < 0 || std::size_t(reading) >= m_readings.size())
        return out;
    // Reverses the conversion in drawReading(), back to elapsed seconds.
    const double t0 = double(m_start.toMSecsSinceEpoch());
    for (const QLineSeries* series : m_readings[std::size_t(reading)]->series()) {
        QList<QPointF> points;
        for (const QPointF& p : series->points())
            points.append(QPointF((p.x() - t0) / 1000.0, p.y()));
        if (!points.isEmpty())
            out.append(points);
    }
    return out;
}

void TrendPlot::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units, so 240 zooms by 1.25 squared = 1.5625. Less than a notch gives
    // 0 steps and leaves the plot following.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    m_userView = true;
    chart()->zoom(steps > 0 ? std::pow(kZoomStep, steps) : 1.0 / std::pow(kZoomStep, -steps));
    event->accept();
}

void TrendPlot::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        chart()->scroll(-kPanStep, 0);
        break;
    case Qt::Key_Right:
        chart()->scroll(kPanStep, 0);
        break;
    case Qt::Key_Up:
        chart()->scroll(0, kPanStep);
        break;
    case Qt::Key_Down:
        chart()->scroll(0, -kPanStep);
        break;
    case Qt::Key_Plus:
        chart()->zoom(kZoomStep);
        break;
    case Qt::Key_Minus:
        chart()->zoom(1.0 / kZoomStep);
        break;
    default:
        // Other keys return before m_userView is set, so they do not stop the following.
        QChartView::keyPressEvent(event);
        return;
    }
    m_userView = true;
}

void TrendPlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        m_panFrom = event->position().toPoint();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event)
{
    if (m_panFrom) {
        const QPoint now = event->position().toPoint();
        // Dragging right by 10 pixels scrolls by -10, towards earlier times, so the curve moves
        // with the pointer. The y difference is reversed because widget y grows downwards while
        // scroll() counts upwards.
        chart()->scroll(m_panFrom->x() - now.x(), now.y() - m_panFrom->y());
        m_panFrom = now;
        m_userView = true;
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void TrendPlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_panFrom && event->button() == Qt::MiddleButton) {
        m_panFrom.reset();
        event->accept();
        return;
    }
    // The rubber band zooms on release of the left button; the right button zooms out.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        m_userView = true;
    QChartView::mouseReleaseEvent(event);
}
