#pragma once

#include <QChartView>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class PlotDecimator;
class SegmentedSeries;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

// The live plot of a trend run: a time axis, one colour per reading, and each reading drawn as one line
// series per stretch without a gap, so that a missed poll or a sensor fault is a break in the line,
// never a value. It follows the data (whole run or the last minutes, auto-scaled or in a fixed range)
// until the user zooms (rubber band, wheel) or pans (arrow keys, middle button); resetView() follows again.
class TrendPlot : public QChartView {
    Q_OBJECT
public:
    enum class View { WholeRun, Recent };

    explicit TrendPlot(QWidget* parent = nullptr);
    ~TrendPlot() override;

    // One series per reading, named; clears what was drawn.
    void setReadings(const QStringList& names, const QDateTime& start);
    // New names for the readings (a change of language), keeping what is drawn.
    void renameReadings(const QStringList& names);
    // Redraws from the run's decimators, one per reading in the order given to setReadings().
    void refresh(const std::vector<const PlotDecimator*>& plots);

    void setView(View view, std::chrono::minutes recent);
    View view() const { return m_view; }
    // A fixed value range, or nothing for auto-scale.
    void setValueRange(std::optional<std::pair<double, double>> range);
    void resetView();
    bool following() const { return !m_userView; }

    // The plot as it is on screen.
    bool exportPng(const QString& path);

    // What is drawn: the stretches of one reading, as (elapsed s, value), empty stretches left out.
    QList<QList<QPointF>> drawnSegments(int reading) const;
    QDateTimeAxis* timeAxis() const { return m_time; }
    QValueAxis* valueAxis() const { return m_value; }

protected:
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawReading(SegmentedSeries& reading, const QList<QList<QPointF>>& segments, double* lo, double* hi);
    void follow(double lastSeconds, double lo, double hi);
    void retranslate();

    QDateTimeAxis* m_time;
    QValueAxis* m_value;
    std::vector<std::unique_ptr<SegmentedSeries>> m_readings;
    QDateTime m_start;
    View m_view = View::WholeRun;
    std::chrono::minutes m_recent{10};
    std::optional<std::pair<double, double>> m_range;
    bool m_userView = false;
    std::optional<QPoint> m_panFrom;
};
