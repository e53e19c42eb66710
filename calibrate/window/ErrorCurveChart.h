#pragma once

#include "calibrate/CalibrationMath.h"

#include <QChartView>

#include <vector>

class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The module's predicted error over −20..100 °C for the sensor through the two captured points, with
// the channel's current settings and with the computed ones, and the two points marked on the zero line.
class ErrorCurveChart : public QChartView {
    Q_OBJECT
public:
    explicit ErrorCurveChart(QWidget* parent = nullptr);

    void showCurve(const std::vector<CalibrationMath::CurvePoint>& curve, const CalibrationPoint& p1,
                   const CalibrationPoint& p2);
    void clearCurve();

    QLineSeries* currentSeries() const { return m_current; }
    QLineSeries* newSeries() const { return m_new; }
    QScatterSeries* pointSeries() const { return m_points; }
    QValueAxis* errorAxis() const { return m_error; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLineSeries* m_current;
    QLineSeries* m_new;
    QScatterSeries* m_points;
    QValueAxis* m_temperature;
    QValueAxis* m_error;
};
