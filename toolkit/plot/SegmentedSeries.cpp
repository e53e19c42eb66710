/*
 * Keeps a pool of line series on the chart and matches its size to the number of segments at each
 * draw, reusing the series already there and replacing their points. The constructor adds the
 * first series, so name, colour and legend entry exist before data arrives.
 */
#include "toolkit/plot/SegmentedSeries.h"

#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>

SegmentedSeries::SegmentedSeries(QChart& chart, QList<QAbstractAxis*> axes, QString name, QColor colour)
    : m_chart(&chart), m_axes(std::move(axes)), m_name(std::move(name)), m_colour(colour)
{
    addStretch();
}

SegmentedSeries::~SegmentedSeries()
{
    // The chart owns the series added to it, so when it has gone first they went with it.
    if (!m_chart)
        return;
    for (QLineSeries* series : m_series) {
        // removeSeries hands ownership back, which is why the delete must follow it.
        m_chart->removeSeries(series);
        delete series;
    }
}

void SegmentedSeries::setName(const QString& name)
{
    m_name = name;
    for (QLineSeries* series : m_series)
        series->setName(name);
}

void SegmentedSeries::addStretch()
{
    auto* series = new QLineSeries;
    series->setName(m_name);
    // Must come before the colour is read and the axes attached: the theme colours a series when
    // it joins the chart, and only a series on the chart can take its axes.
    m_chart->addSeries(series);
    if (!m_colour.isValid())
        m_colour = series->color(); // the theme's colour for the first stretch
    // A one-pixel cosmetic pen is drawn without the stroker: several times cheaper on long series.
    QPen pen(m_colour);
    pen.setWidth(1);
    pen.setCosmetic(true);
    series->setPen(pen);
    series->setColor(m_colour);
    for (QAbstractAxis* axis : std::as_const(m_axes))
        series->attachAxis(axis);
    // One legend entry, however many stretches.
    if (!m_series.empty())
        for (QLegendMarker* marker : m_chart->legend()->markers(series))
            marker->setVisible(false);
    m_series.push_back(series);
}

void SegmentedSeries::draw(const QList<QList<QPointF>>& segments, const std::function<double(double)>& x)
{
    while (m_series.size() < std::size_t(segments.size()))
        addStretch();
    // Stretches no longer needed go; the first stays for the legend.
    while (m_series.size() > std::max<std::size_t>(1, segments.size())) {
        QLineSeries* extra = m_series.back();
        m_series.pop_back();
        m_chart->removeSeries(extra);
        delete extra;
    }
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        QList<QPointF> points;
        if (s < std::size_t(segments.size())) {
            points.reserve(segments[qsizetype(s)].size());
            for (const QPointF& p : segments[qsizetype(s)])
                points.append(x ? QPointF(x(p.x()), p.y()) : p);
        }
        // With no segments the remaining series gets an empty list, which clears the line but
        // keeps its legend entry.
        m_series[s]->setPointsVisible(points.size() == 1);
        m_series[s]->replace(points);
    }
}
