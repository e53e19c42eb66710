#pragma once

#include "LineSettings.h"
#include "ModbusException.h"

#include <QMap>
#include <QtGlobal>

#include <array>
#include <chrono>
#include <optional>

// How the simulated module starts: its line, station and sensors.
struct ModuleSetup {
    quint16 station = 1;
    LineSettings line;
    std::array<double, 2> channelCelsius{25.3, 24.6};
    std::array<bool, 2> sensorFault{false, false};
    double boardCelsius = 31.2;
    quint16 hardwareId = 0x5A3C;
    bool drift = true;
};

// The module's holding registers: the configuration block, the readings and the calibration values.
// Readings are computed from the sensor model at the time last given to setElapsed().
class ModuleRegisters {
public:
    static constexpr qint16 kSensorFault = -2048;
    static constexpr quint16 kOpenSensorOhms = 0xFFFF;
    static constexpr double kNominalOhms = 10000.0; // NTC resistance at 25 °C
    static constexpr quint16 kDefaultBValue = 3950;

    explicit ModuleRegisters(const ModuleSetup& setup);

    // Time since power-up; the readings drift with it (unless drift is off).
    void setElapsed(std::chrono::milliseconds elapsed);

    // Whether every register first .. first+count-1 lies in one of the module's register blocks.
    static bool isMapped(quint16 first, int count = 1);
    quint16 read(quint16 reg) const;
    // What a write of value to reg would answer; None when it would be taken.
    ModbusException checkWrite(quint16 reg, quint16 value) const;
    // Takes a value that checkWrite() accepted.
    void write(quint16 reg, quint16 value);

    quint16 station() const;
    LineSettings line() const { return m_line; }
    // The sensor's own temperature, before the offset, in degrees.
    double channelCelsius(int channel) const;

private:
    qint16 offsetTenths(int channel) const;
    quint16 bValue(int channel) const;
    // Nothing while the sensor is open or the B value cannot convert.
    std::optional<qint32> hundredths(int channel) const;
    quint16 resistance(int channel) const;
    double drift(int phase) const;

    ModuleSetup m_setup;
    LineSettings m_line;
    QMap<quint16, quint16> m_settings; // writable registers and their values
    std::chrono::milliseconds m_elapsed{0};
};
