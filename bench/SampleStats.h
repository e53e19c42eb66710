#pragma once

#include <QString>
#include <QVector>

// Minimum, median and maximum of a set of measurements.
struct SampleStats {
    double min = 0;
    double median = 0;
    double max = 0;
    int count = 0;

    static SampleStats of(QVector<double> samples);
    // "min 480.1, median 495.3, max 520.9 ms (50)"
    QString text(const QString& unit = QStringLiteral("ms")) const;
};
