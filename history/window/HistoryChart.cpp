/*
 * Plots the error of each reading at each step temperature against time. setEvents reduces the
 * events to named lines of points, and draw builds a whole new chart from those points and puts it
 * in place of the old one. A change of language needs only another draw, since the titles are
 * translated there.
 */
#include "history/window/HistoryChart.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QJsonArray>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>

HistoryChart::HistoryChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("historyChart"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(220);
    // Gives the view its axes and title before any events arrive.
    draw();
}

QMap<QString, QVector<HistoryChart::Point>> HistoryChart::stepErrors(const QVector<HistoryEvent>& events)
{
    QMap<QString, QVector<Point>> out;
    for (const HistoryEvent& e : events) {
        if (e.kind != HistoryKind::ChamberRun && e.kind != HistoryKind::SoakRun)
            continue;
        for (const QJsonValue& step : e.detail.value(QStringLiteral("steps")).toArray()) {
            const QJsonObject s = step.toObject();
            // A step with start_s 90.5 is placed 90500 ms after the run's start.
            const QDateTime at =
                e.time.addMSecs(qint64(s.value(QStringLiteral("start_s")).toDouble() * 1000.0));
            const QJsonObject errors = s.value(QStringLiteral("error_c")).toObject();
            // One line per reading and step temperature: the error at 25 °C run after run is the drift.
            const QString reference =
                QStringLiteral("%1 °C").arg(s.value(QStringLiteral("reference_c")).toDouble(), 0, 'f', 1);
            // Reading "ch1" at reference 25 goes to the line "ch1 @ 25.0 °C". The one decimal also
            // groups: 25.04 lands on the same line.
            for (auto it = errors.begin(); it != errors.end(); ++it)
                out[it.key() + QStringLiteral(" @ ") + reference].push_back({at, it.value().toDouble()});
        }
    }
    // The events may come in any order, and a line series joins its points in the order they are
    // appended.
    for (QVector<Point>& line : out)
        std::sort(line.begin(), line.end(), [](const Point& a, const Point& b) { return a.time < b.time; });
    return out;
}

void HistoryChart::setEvents(const QVector<HistoryEvent>& events)
{
    m_points = stepErrors(events);
    draw();
}

void HistoryChart::retranslate()
{
    draw();
}

void HistoryChart::draw()
{
    auto* chart = new QChart;
    chart->setTitle(tr("各步误差 (读数 - 参考, °C)"));
    auto* x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("yyyy-MM-dd"));
    x->setTitleText(tr("时间"));
    auto* y = new QValueAxis;
    y->setTitleText(tr("误差 °C"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The least range shown: when all errors lie within ±0.5 the axis runs from -0.6 to 0.6 with
    // the margin, so tiny errors do not fill the height.
    double low = -0.5, high = 0.5;
    QDateTime first, last;
    for (auto it = m_points.begin(); it != m_points.end(); ++it) {
        auto* line = new QLineSeries;
        line->setName(it.key());
        auto* dots = new QScatterSeries;
        dots->setMarkerSize(7);
        for (const Point& p : it.value()) {
            line->append(double(p.time.toMSecsSinceEpoch()), p.error);
            dots->append(double(p.time.toMSecsSinceEpoch()), p.error);
            low = std::min(low, p.error);
            high = std::max(high, p.error);
            first = first.isValid() ? std::min(first, p.time) : p.time;
            last = last.isValid() ? std::max(last, p.time) : p.time;
        }
        // A series has to be in the chart before it can be attached to the chart's axes.
        for (QXYSeries* s : {static_cast<QXYSeries*>(line), static_cast<QXYSeries*>(dots)}) {
            chart->addSeries(s);
            s->attachAxis(x);
            s->attachAxis(y);
        }
        // The chart's theme gives the line its colour when it is added, so the dots can copy it
        // only now. Their legend marker, which also exists only from then on, is hidden to leave
        // one entry per line.
        dots->setColor(line->color());
        chart->legend()->markers(dots).first()->setVisible(false);
    }
    if (!first.isValid())
        first = last = QDateTime::currentDateTime();
    // A day either side, so that a single run is not drawn on the axis's edge.
    x->setRange(first.addDays(-1), last.addDays(1));
    const double margin = (high - low) * 0.1;
    y->setRange(low - margin, high + margin);
    // setChart does not delete the chart it replaces, so the old one is deleted here, once the
    // view has let go of it.
    QChart* old = this->chart();
    setChart(chart);
    delete old;
}
