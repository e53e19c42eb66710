#pragma once

#include "record/ReadingColumn.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

class QSettings;

// What a soak or acceptance run must show to pass. Every limit is optional: a limit not set is not
// judged. The band and the noise limit apply to the channel readings (CH1, CH2), not to the module's
// own board temperature.
struct SoakCriteria {
    struct Band {
        double reference = 25.0; // °C
        double tolerance = 0.5;  // °C either side
        friend bool operator==(const Band&, const Band&) = default;
    };

    std::chrono::milliseconds duration{std::chrono::hours(1)};
    std::optional<Band> band;
    std::optional<double> channelsWithin; // |CH1 - CH2| at most this, °C
    std::optional<int> maxMisses;         // polls without an answer
    std::optional<int> maxFaults;         // polls that found a sensor fault
    std::optional<double> maxStdDev;      // °C, over the whole run

    // Why these criteria cannot judge a run over these columns; nothing when they can.
    std::optional<QString> unusableWith(const ReadingColumns& columns) const;

    // {"duration_s": 3600, "band": {"reference": 25, "tolerance": 0.5}, "channels_within": 0.3,
    //  "max_misses": 2, "max_faults": 0, "max_std_dev": 0.05}; a key left out is a limit not set.
    QJsonObject toJson() const;
    static std::optional<SoakCriteria> fromJson(const QJsonObject& json, QString* error = nullptr);

    // The same keys in the settings' current group; a limit not set is removed.
    void save(QSettings& settings) const;
    static SoakCriteria load(const QSettings& settings);

    friend bool operator==(const SoakCriteria&, const SoakCriteria&) = default;
};
