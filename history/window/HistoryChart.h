#pragma once

#include "history/HistoryEvent.h"

#include <QChartView>
#include <QVector>

// A module's error against the reference at each step of its chamber and soak runs, over time: one
// line per reading and step temperature ("ch1 @ 25.0 °C"), a point per run, so that drift across the
// module's life shows.
class HistoryChart : public QChartView {
    Q_OBJECT
public:
    struct Point {
        QDateTime time; // the run's start plus the step's
        double error;
    };

    explicit HistoryChart(QWidget* parent = nullptr);

    void setEvents(const QVector<HistoryEvent>& events);
    // The points per line, by its name, as plotted.
    const QMap<QString, QVector<Point>>& points() const { return m_points; }
    void retranslate();

    static QMap<QString, QVector<Point>> stepErrors(const QVector<HistoryEvent>& events);

private:
    void draw();

    QMap<QString, QVector<Point>> m_points;
};
