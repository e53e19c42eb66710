#include "ModuleRegisters.h"

#include "RegisterMap.h"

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

constexpr double kKelvin = 273.15;
constexpr double kNominalKelvin = 25.0 + kKelvin;
constexpr double kSensorB = 3950.0; // the thermistors fitted to the module

// Slow, bounded wander: two sine terms per sensor, zero at power-up, at most a quarter degree.
struct DriftTerms {
    double slowPeriodS;
    double fastPeriodS;
};
constexpr DriftTerms kDrift[] = {{240.0, 61.0}, {300.0, 47.0}, {420.0, 90.0}}; // channel 1, 2, board
constexpr double kSlowAmplitude = 0.2;
constexpr double kFastAmplitude = 0.05;

} // namespace

ModuleRegisters::ModuleRegisters(const ModuleSetup& setup) : m_setup(setup), m_line(setup.line)
{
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
        return quint16(clampToSigned(qRound((m_setup.boardCelsius + drift(2)) * 10)));
    case Quantity::HardwareId:
        return m_setup.hardwareId;
    case Quantity::Hundredths: {
        const std::optional<qint32> h = hundredths(row->channel);
        return quint16(h ? clampToSigned(*h) : kSensorFault);
    }
    case Quantity::Tenths: {
        const std::optional<qint32> h = hundredths(row->channel);
        return quint16(h ? clampToSigned(qRound(*h / 10.0)) : kSensorFault);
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
    return m_setup.channelCelsius[std::size_t(channel)] + drift(channel);
}

qint16 ModuleRegisters::offsetTenths(int channel) const
{
    return qint16(m_settings.value(quint16(Reg::Ch1Offset + channel)));
}

quint16 ModuleRegisters::bValue(int channel) const
{
    return m_settings.value(quint16(Reg::Ch1BValue + channel));
}

// The module measures the thermistor's resistance and converts it with the B value of its register, so a
// B value other than the sensor's own shifts the reading away from 25 °C; the offset is added last.
std::optional<qint32> ModuleRegisters::hundredths(int channel) const
{
    const quint16 b = bValue(channel);
    if (m_setup.sensorFault[std::size_t(channel)] || b == 0)
        return std::nullopt;
    const double trueKelvin = channelCelsius(channel) + kKelvin;
    const double inverse = 1.0 / kNominalKelvin + (kSensorB / b) * (1.0 / trueKelvin - 1.0 / kNominalKelvin);
    const double measured = 1.0 / inverse - kKelvin;
    return qRound(measured * 100.0) + offsetTenths(channel) * 10;
}

quint16 ModuleRegisters::resistance(int channel) const
{
    if (m_setup.sensorFault[std::size_t(channel)])
        return kOpenSensorOhms;
    const double kelvin = channelCelsius(channel) + kKelvin;
    return clampToWord(std::round(kNominalOhms * std::exp(kSensorB * (1.0 / kelvin - 1.0 / kNominalKelvin))));
}

double ModuleRegisters::drift(int phase) const
{
    if (!m_setup.drift)
        return 0.0;
    const double t = std::chrono::duration<double>(m_elapsed).count();
    const DriftTerms& d = kDrift[phase];
    return kSlowAmplitude * std::sin(2 * M_PI * t / d.slowPeriodS) +
           kFastAmplitude * std::sin(2 * M_PI * t / d.fastPeriodS);
}
