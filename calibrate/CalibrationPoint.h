#pragma once

#include <QDateTime>

#include <optional>

// One captured calibration point: the bath's reference temperature and what the channel's sensor
// showed there, averaged over a stable window.
struct CalibrationPoint {
    double referenceCelsius = 0.0;
    double ohms = 0.0;                   // averaged resistance
    std::optional<double> moduleCelsius; // the module's own reading at capture, averaged
    std::optional<quint16> moduleId;     // the module's hardware ID at capture
    bool sensorFault = false;            // a fault was reported while capturing
    QDateTime captured;

    friend bool operator==(const CalibrationPoint&, const CalibrationPoint&) = default;
};

// What a channel's calibration registers hold: its B value and its offset in tenths of a degree.
struct ChannelSettings {
    quint16 bValue = 3950;
    qint16 offsetTenths = 0;

    double offsetCelsius() const { return offsetTenths / 10.0; }
    friend bool operator==(const ChannelSettings&, const ChannelSettings&) = default;
};
