/*
 * Plots two error curves and two captured points on a fixed temperature axis and an adjustable
 * error axis. The constructor builds the series and axes once and adds them to the chart; after
 * that showCurve() and clearCurve() only exchange the points and reset the error range. The texts
 * are set in a single method, run at construction and again on a language change, so a new text
 * belongs there.
 */
#include "calibrate/window/ErrorCurveChart.h"

#include <QChart>
#include <QEvent>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The error axis never shrinks below this, so that a good calibration looks as flat as it is.
constexpr double kMinErrorSpan = 0.2;

} // namespace

ErrorCurveChart::ErrorCurveChart(QWidget* parent)
    : QChartView(new QChart, parent), m_current(new QLineSeries), m_new(new QLineSeries),
      m_points(new QScatterSeries), m_temperature(new QValueAxis), m_error(new QValueAxis)
{
    setObjectName(QStringLiteral("chartError"));
    setRenderHint(QPainter::Antialiasing);
    m_points->setMarkerSize(9.0);
    m_temperature->setRange(CalibrationMath::kCurveFrom, CalibrationMath::kCurveTo);
    m_temperature->setTickCount(7);
    m_temperature->setLabelFormat(QStringLiteral("%.0f"));
    m_error->setRange(-kMinErrorSpan / 2, kMinErrorSpan / 2);
    QChart* c = chart();
    retranslate();
    c->addAxis(m_temperature, Qt::AlignBottom);
    c->addAxis(m_error, Qt::AlignLeft);
    // A series must be in the chart before an axis can be attached to it, and the axes were added
    // above for the same reason. The casts give the list one common element type.
    for (QXYSeries* s : {static_cast<QXYSeries*>(m_current), static_cast<QXYSeries*>(m_new),
                         static_cast<QXYSeries*>(m_points)}) {
        c->addSeries(s);
        s->attachAxis(m_temperature);
        s->attachAxis(m_error);
    }
    c->legend()->setAlignment(Qt::AlignBottom);
}

// Replaces whatever was shown. The error range starts at the minimum span and only widens, so
// errors within ±0.1 leave it at that span plus the margin.
void ErrorCurveChart::showCurve(const std::vector<CalibrationMath::CurvePoint>& curve,
                                const CalibrationPoint& p1, const CalibrationPoint& p2)
{
    QList<QPointF> current;
    QList<QPointF> proposed;
    double lo = -kMinErrorSpan / 2;
    double hi = kMinErrorSpan / 2;
    for (const CalibrationMath::CurvePoint& p : curve) {
        current.append({p.celsius, p.currentError});
        proposed.append({p.celsius, p.newError});
        for (const double e : {p.currentError, p.newError}) {
            // One NaN or infinite error would spoil the axis range, so only finite values may
            // widen it.
            if (std::isfinite(e)) {
                lo = std::min(lo, e);
                hi = std::max(hi, e);
            }
        }
    }
    m_current->replace(current);
    m_new->replace(proposed);
    m_points->replace({{p1.referenceCelsius, 0.0}, {p2.referenceCelsius, 0.0}});
    // Errors from -0.03 to 0.5 give lo = -0.1 and hi = 0.5, a margin of 0.03 and a range of -0.13
    // to 0.53, which is then rounded out to even tick values.
    const double margin = (hi - lo) * 0.05;
    m_error->setRange(lo - margin, hi + margin);
    m_error->applyNiceNumbers();
}

void ErrorCurveChart::clearCurve()
{
    m_current->clear();
    m_new->clear();
    m_points->clear();
    m_error->setRange(-kMinErrorSpan / 2, kMinErrorSpan / 2);
}

void ErrorCurveChart::retranslate()
{
    m_current->setName(tr("当前设置"));
    m_new->setName(tr("新设置"));
    m_points->setName(tr("采集点"));
    m_temperature->setTitleText(tr("温度 (°C)"));
    m_error->setTitleText(tr("预计误差 (°C)"));
    chart()->setTitle(tr("预计误差: 模块读数 − 实际温度"));
}

void ErrorCurveChart::changeEvent(QEvent* event)
{
    // Qt sends this after a translator is installed or removed; the base class still gets the
    // event either way.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QChartView::changeEvent(event);
}
