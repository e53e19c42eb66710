#include "ModuleRegisters.h"

#include "RegisterMap.h"
#include "SensorMath.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

struct Block {
    quint16 first;
    quint16 last;
};

// Register blocks the module decodes; everything else is an illegal data address.
constexpr Block kBlocks[] = {
    {0x0000, 0x0009}, // configuration; registers without a meaning read 0
    {Reg::ModuleTemperature, Reg::HardwareId},
    {Reg::Ch1Temperature, Reg::Ch2Temperature},
    {Reg::Ch1TemperatureHundredths, Reg::Ch2TemperatureHundredths},
    {Reg::Ch1Resistance, Reg::Ch2Resistance},
    {Reg::Ch1Offset, Reg::Ch2Offset},
    {Reg::Ch1BValue, Reg::Ch2BValue},
};

enum class Quantity { Setting, BoardTenths, HardwareId, Tenths, Hundredths, Ohms };

// One row per register with a meaning. Settings take values min..max, read as signed when min < 0.
struct Row {
    quint16 reg;
    Quantity quantity;
    int channel = 0;
    int min = 0;
    int max = 0;
};

constexpr Row kRows[] = {
    {Reg::StationAddress, Quantity::Setting, 0, 1, 247},
    {Reg::BaudPosition, Quantity::Setting, 0, 1, LineSettings::kBaudPositions - 1},
    {Reg::StopBitsPosition, Quantity::Setting, 0, 0, 2},
    {Reg::ParityPosition, Quantity::Setting, 0, 0, 2},
    {Reg::ModuleTemperature, Quantity::BoardTenths},
    {Reg::HardwareId, Quantity::HardwareId},
    {Reg::Ch1Temperature, Quantity::Tenths, 0},
    {Reg::Ch2Temperature, Quantity::Tenths, 1},
    {Reg::Ch1TemperatureHundredths, Quantity::Hundredths, 0},
    {Reg::Ch2TemperatureHundredths, Quantity::Hundredths, 1},
    {Reg::Ch1Resistance, Quantity::Ohms, 0},
    {Reg::Ch2Resistance, Quantity::Ohms, 1},
    {Reg::Ch1Offset, Quantity::Setting, 0, -128, 127}, // one signed byte: -12.8 .. 12.7 degrees
    {Reg::Ch2Offset, Quantity::Setting, 1, -128, 127},
    {Reg::Ch1BValue, Quantity::Setting, 0, -32768, 32767}, // any 16-bit value
    {Reg::Ch2BValue, Quantity::Setting, 1, -32768, 32767},
};

const Row* rowOf(quint16 reg)
{
    const auto it =
        std::find_if(std::begin(kRows), std::end(kRows), [reg](const Row& r) { return r.reg == reg; });
    return it == std::end(kRows) ? nullptr : it;
}

bool inBlock(quint16 reg)
{
    return std::any_of(std::begin(kBlocks), std::end(kBlocks),
                       [reg](const Block& b) { return reg >= b.first && reg <= b.last; });
}

quint16 clampToWord(double value)
{
    return quint16(std::clamp(value, 0.0, 65535.0));
}

qint16 clampToSigned(qint32 value)
{
    return qint16(std::clamp(value, qint32(-32768), qint32(32767)));
}

// Slow, bounded wander: two sine terms per sensor, zero at power-up, at most a quarter degree.
struct DriftTerms {
    double slowPeriodS;
    double fastPeriodS;
};
constexpr DriftTerms kDrift[] = {{240.0, 61.0}, {300.0, 47.0}, {420.0, 90.0}}; // channel 1, 2, board
constexpr double kSlowAmplitude = 0.2;
constexpr double kFastAmplitude = 0.05;

} // namespace

ModuleRegisters::ModuleRegisters(const ModuleSetup& setup)
    : m_setup(setup), m_line(setup.line), m_hardwareId(setup.hardwareId), m_random(setup.seed)
{
    for (int c = 0; c < kChannels; ++c)
        m_bath[std::size_t(c)].celsius = setup.channelCelsius[std::size_t(c)];
    m_settings[Reg::StationAddress] = setup.station;
    m_settings[Reg::BaudPosition] = quint16(LineSettings::positionOfBaud(setup.line.baud));
    m_settings[Reg::StopBitsPosition] = quint16(setup.line.stopBits);
    m_settings[Reg::ParityPosition] = quint16(setup.line.parity);
    m_settings[Reg::Ch1Offset] = 0;
    m_settings[Reg::Ch2Offset] = 0;
    m_settings[Reg::Ch1BValue] = kDefaultBValue;
    m_settings[Reg::Ch2BValue] = kDefaultBValue;
}

void ModuleRegisters::setElapsed(std::chrono::milliseconds elapsed)
{
    m_elapsed = elapsed;
    for (int c = 0; c < kChannels; ++c) {
        const double sd = m_setup.noise[std::size_t(c)];
        m_noiseNow[std::size_t(c)] = sd > 0.0 ? sd * gaussian() : 0.0;
    }
}

void ModuleRegisters::setBath(int channel, double celsius)
{
    Bath& bath = m_bath[std::size_t(channel)];
    bath.celsius = celsius;
    bath.since = m_elapsed;
}

void ModuleRegisters::setDrift(int channel, double perMinute)
{
    Bath& bath = m_bath[std::size_t(channel)];
    bath.celsius = bathCelsius(channel) - wander(channel); // the ramp goes on from here
    bath.since = m_elapsed;
    bath.perMinute = perMinute;
}

void ModuleRegisters::setNoise(int channel, double standardDeviation)
{
    m_setup.noise[std::size_t(channel)] = standardDeviation;
    m_noiseNow[std::size_t(channel)] = 0.0;
}

void ModuleRegisters::setSensorFault(int channel, bool fault)
{
    m_setup.sensorFault[std::size_t(channel)] = fault;
}

void ModuleRegisters::setSensor(int channel, SensorSetup sensor)
{
    m_setup.sensors[std::size_t(channel)] = sensor;
}

bool ModuleRegisters::isWritable(quint16 reg)
{
    const Row* row = rowOf(reg);
    return row && row->quantity == Quantity::Setting;
}

bool ModuleRegisters::setStuck(quint16 reg, bool stuck)
{
    if (!isWritable(reg))
        return false;
    if (stuck)
        m_stuck.insert(reg);
    else
        m_stuck.remove(reg);
    return true;
}

double ModuleRegisters::bathCelsius(int channel) const
{
    const Bath& bath = m_bath[std::size_t(channel)];
    const double minutes = std::chrono::duration<double, std::ratio<60>>(m_elapsed - bath.since).count();
    return std::clamp(bath.celsius + bath.perMinute * minutes, kMinCelsius, kMaxCelsius) + wander(channel);
}

bool ModuleRegisters::isMapped(quint16 first, int count)
{
    if (count < 1 || int(first) + count > 0x10000)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!inBlock(quint16(first + i)))
            return false;
    }
    return true;
}

quint16 ModuleRegisters::read(quint16 reg) const
{
    const Row* row = rowOf(reg);
    if (!row)
        return 0;
    switch (row->quantity) {
    case Quantity::Setting:
        return m_settings.value(reg);
    case Quantity::BoardTenths:
        return quint16(clampToSigned(qRound((m_setup.boardCelsius + wander(2)) * 10)));
    case Quantity::HardwareId:
        return m_hardwareId;
    case Quantity::Hundredths:
    case Quantity::Tenths: {
        const std::optional<qint32> v = scaled(row->channel, row->quantity == Quantity::Tenths ? 10 : 100);
        return quint16(v ? clampToSigned(*v) : kSensorFault);
    }
    case Quantity::Ohms:
        return resistance(row->channel);
    }
    return 0;
}

ModbusException ModuleRegisters::checkWrite(quint16 reg, quint16 value) const
{
    const Row* row = rowOf(reg);
    if (!row || row->quantity != Quantity::Setting)
        return ModbusException::IllegalDataAddress;
    const int v = row->min < 0 ? int(qint16(value)) : int(value);
    return (v < row->min || v > row->max) ? ModbusException::IllegalDataValue : ModbusException::None;
}

void ModuleRegisters::write(quint16 reg, quint16 value)
{
    if (m_stuck.contains(reg))
        return;
    m_settings[reg] = value;
    // The line follows its registers at once; the reply to this write has been composed already.
    switch (reg) {
    case Reg::BaudPosition:
        m_line.baud = LineSettings::baudAtPosition(value);
        break;
    case Reg::StopBitsPosition:
        m_line.stopBits = LineSettings::StopBits(value);
        break;
    case Reg::ParityPosition:
        m_line.parity = LineSettings::Parity(value);
        break;
    default:
        break;
    }
}

quint16 ModuleRegisters::station() const
{
    return m_settings.value(Reg::StationAddress);
}

double ModuleRegisters::channelCelsius(int channel) const
{
    return bathCelsius(channel) + m_noiseNow[std::size_t(channel)];
}

qint16 ModuleRegisters::offsetTenths(int channel) const
{
    return qint16(m_settings.value(quint16(Reg::Ch1Offset + channel)));
}

quint16 ModuleRegisters::bValue(int channel) const
{
    return m_settings.value(quint16(Reg::Ch1BValue + channel));
}

// The module converts the sensor's exact resistance (not the whole ohms of its register, which would cost
// a tenth of a degree per ohm when hot) with its nominal R25 and the B value of its register; a sensor or
// a B value other than those shifts the reading.
std::optional<double> ModuleRegisters::measuredCelsius(int channel) const
{
    const quint16 b = bValue(channel);
    if (m_setup.sensorFault[std::size_t(channel)] || b == 0)
        return std::nullopt;
    const SensorSetup& sensor = m_setup.sensors[std::size_t(channel)];
    const double ohms = SensorMath::resistanceOhms(channelCelsius(channel), sensor.r25, sensor.b);
    return SensorMath::celsiusFrom(ohms, m_setup.nominalR25, b);
}

// In tenths (perDegree 10) or hundredths (100), the offset added after the rounding.
std::optional<qint32> ModuleRegisters::scaled(int channel, int perDegree) const
{
    const std::optional<double> celsius = measuredCelsius(channel);
    if (!celsius)
        return std::nullopt;
    const qint64 v =
        SensorMath::roundHalfEven(*celsius * perDegree) + offsetTenths(channel) * (perDegree / 10);
    return qint32(std::clamp<qint64>(v, -32768, 32767));
}

quint16 ModuleRegisters::resistance(int channel) const
{
    if (m_setup.sensorFault[std::size_t(channel)])
        return kOpenSensorOhms;
    const SensorSetup& sensor = m_setup.sensors[std::size_t(channel)];
    return clampToWord(std::round(SensorMath::resistanceOhms(channelCelsius(channel), sensor.r25, sensor.b)));
}

double ModuleRegisters::wander(int phase) const
{
    if (!m_setup.drift)
        return 0.0;
    const double t = std::chrono::duration<double>(m_elapsed).count();
    const DriftTerms& d = kDrift[phase];
    return kSlowAmplitude * std::sin(2 * M_PI * t / d.slowPeriodS) +
           kFastAmplitude * std::sin(2 * M_PI * t / d.fastPeriodS);
}

// Box-Muller over the Mersenne Twister, whose output the standard fixes, so a seed gives the same noise
// with any library.
double ModuleRegisters::gaussian()
{
    constexpr double kRange = 4294967296.0;
    const double u1 = (double(m_random()) + 0.5) / kRange;
    const double u2 = (double(m_random()) + 0.5) / kRange;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * M_PI * u2);
}
