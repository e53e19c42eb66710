#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What each module of a chamber run must show to pass; a limit not set is not judged. The error and
// the noise are judged per chamber step, because the chamber's own swing says nothing about a module.
struct ChamberCriteria {
    std::optional<double> stepError = 0.5; // |mean error against the reference| per step, °C
    std::optional<int> maxMisses;          // polls without an answer over the run
    std::optional<int> maxFaults;          // polls that found a sensor open or shorted
    std::optional<double> maxStdDev;       // standard deviation of a reading within a step, °C

    // {"step_error": 0.3, "max_misses": 2, "max_faults": 0, "max_std_dev": 0.05}; a key left out is a
    // limit not set.
    QJsonObject toJson() const;
    static std::optional<ChamberCriteria> fromJson(const QJsonObject& json, QString* error = nullptr);
    // The same from a file.
    static std::optional<ChamberCriteria> fromFile(const QString& path, QString* error = nullptr);

    friend bool operator==(const ChamberCriteria&, const ChamberCriteria&) = default;
};
