#pragma once

#include "device/ModbusException.h"
#include "device/RegisterMap.h"
#include "sim/LineSettings.h"

#include <QMap>
#include <QSet>
#include <QtGlobal>

#include <array>
#include <chrono>
#include <optional>
#include <random>

// The thermistor fitted to a channel: its resistance at 25 °C and its true B value.
struct SensorSetup {
    double r25 = 10000.0;
    double b = 3950.0;
};

// How the simulated module starts: its line, station, sensors and the baths they sit in. One entry per
// input of the register map; channel 1 is [0].
struct ModuleSetup {
    static constexpr std::size_t kChannels = channelCount();

    quint16 station = 1;
    LineSettings line;
    std::array<double, kChannels> channelCelsius{25.3, 24.6}; // bath temperatures
    std::array<bool, kChannels> sensorFault{};
    std::array<SensorSetup, kChannels> sensors{};
    std::array<double, kChannels> noise{}; // standard deviation of each reading, degrees
    double nominalR25 = 10000.0;           // the R25 the module converts with
    quint32 seed = 1;                      // of the noise
    double boardCelsius = 31.2;
    quint16 hardwareId = 0x5A3C;
    bool drift = true; // the slow wander of the baths
};

// The module's holding registers: the configuration block, the readings and the calibration values.
// Readings are computed from the sensor model at the time last given to setElapsed(): each channel's
// sensor sits in a bath (set, ramping, wandering and noisy as told), the module measures the sensor's
// resistance and converts it with its nominal R25 and the B value of its register.
class ModuleRegisters {
public:
    static constexpr qint16 kSensorFault = kFaultTemperature;
    static constexpr quint16 kOpenSensorOhms = kFaultResistance;
    static constexpr double kNominalOhms = 10000.0; // NTC resistance at 25 °C
    static constexpr quint16 kDefaultBValue = 3950;
    static constexpr int kChannels = int(ModuleSetup::kChannels);
    // Baths stay inside this range, however long they ramp; the readings then fit in 16 bits.
    static constexpr double kMinCelsius = -200.0;
    static constexpr double kMaxCelsius = 300.0;

    explicit ModuleRegisters(const ModuleSetup& setup);

    // Time since power-up; the baths ramp and wander with it, and each call draws new noise.
    void setElapsed(std::chrono::milliseconds elapsed);

    // Changes while running, from the time last given to setElapsed().
    void setBath(int channel, double celsius);
    // The bath moves by perMinute degrees a minute from where it is now.
    void setDrift(int channel, double perMinute);
    void setNoise(int channel, double standardDeviation);
    void setSensorFault(int channel, bool fault);
    void setSensor(int channel, SensorSetup sensor);
    void setHardwareId(quint16 id) { m_hardwareId = id; }
    // A stuck register acknowledges writes and keeps its value. Only writable registers can stick.
    bool setStuck(quint16 reg, bool stuck);
    static bool isWritable(quint16 reg);
    // The bath now, without noise.
    double bathCelsius(int channel) const;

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
    struct Bath {
        double celsius = 0.0;
        double perMinute = 0.0;
        std::chrono::milliseconds since{0};
    };

    qint16 offsetTenths(int channel) const;
    quint16 bValue(int channel) const;
    // Before the offset; nothing while the sensor is open or the B value cannot convert.
    std::optional<double> measuredCelsius(int channel) const;
    std::optional<qint32> scaled(int channel, int perDegree) const;
    quint16 resistance(int channel) const;
    double wander(int phase) const;
    double gaussian();

    ModuleSetup m_setup;
    LineSettings m_line;
    QMap<quint16, quint16> m_settings; // writable registers and their values
    QSet<quint16> m_stuck;
    std::chrono::milliseconds m_elapsed{0};
    std::array<Bath, kChannels> m_bath{};
    std::array<double, kChannels> m_noiseNow{};
    quint16 m_hardwareId;
    std::mt19937 m_random;
};
