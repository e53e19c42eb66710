#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAbstractAxis;
class QChart;
class QLineSeries;

// One reading on a chart, drawn as one line series per stretch without a gap, so that a missed poll or
// a sensor fault is a break in the line, never a value. All stretches share one colour and one legend
// entry; a stretch of one point is a dot (a line needs two).
class SegmentedSeries {
public:
    // An invalid colour takes the one the chart's theme gives the first stretch.
    SegmentedSeries(QChart& chart, QList<QAbstractAxis*> axes, QString name, QColor colour = QColor());
    ~SegmentedSeries();
    SegmentedSeries(const SegmentedSeries&) = delete;
    SegmentedSeries& operator=(const SegmentedSeries&) = delete;

    void setName(const QString& name);
    // Draws these stretches; x maps a point's x to the chart's (for a date-time axis, say).
    void draw(const QList<QList<QPointF>>& segments, const std::function<double(double)>& x = {});
    // The chart's series, one per stretch; at least one, for the legend.
    const std::vector<QLineSeries*>& series() const { return m_series; }

private:
    void addStretch();

    QPointer<QChart> m_chart;
    QList<QAbstractAxis*> m_axes;
    QString m_name;
    QColor m_colour;
    std::vector<QLineSeries*> m_series;
};
