#include "sim/ModuleRegisters.h"

#include "device/RegisterMap.h"
#include "sim/SensorMath.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// What the module does with a register of the map.
enum class Kind { Setting, BoardTenths, HardwareId, Tenths, Hundredths, Ohms };

// The configuration block the module decodes whole; its registers without a meaning read 0. Outside it
// only the registers of the map are decoded; everything else is an illegal data address. The parity
// register closes the block.
constexpr quint16 kLastConfigRegister = registerOf(Param::Parity);

const ParamInfo* paramInfo(quint16 reg)
{
    const std::optional<Param> p = paramAtRegister(reg);
    return p ? &info(*p) : nullptr;
}

Kind kindOf(const ParamInfo& p)
{
    if (p.writable)
        return Kind::Setting;
    switch (p.quantity) {
    case Quantity::ModuleTemperature:
        return Kind::BoardTenths;
    case Quantity::HardwareId:
        return Kind::HardwareId;
    case Quantity::Temperature:
        return Kind::Tenths;
    case Quantity::FineTemperature:
        return Kind::Hundredths;
    case Quantity::Resistance:
        return Kind::Ohms;
    default:
        return Kind::Setting;
    }
}

// A setting's documented range as words (list registers: positions), read as signed when it is.
bool inDocumentedRange(const ParamInfo& p, quint16 value)
{
    const double scale = std::pow(10.0, p.decimals);
    const double v = p.isSigned ? double(qint16(value)) : double(value);
    return v >= std::round(p.min * scale) && v <= std::round(p.max * scale);
}

quint16 regOf(Param p)
{
    return info(p).reg;
}

// The register of a per-channel quantity for channel index c (0 for channel 1), if the map has one.
std::optional<quint16> channelReg(Quantity quantity, int c)
{
    const std::optional<Param> p = paramOf(quantity, c + 1);
    return p ? std::optional(regOf(*p)) : std::nullopt;
}

bool inBlock(quint16 reg)
{
    return reg <= kLastConfigRegister || paramInfo(reg) != nullptr;
}

quint16 clampToWord(double value)
{
    return quint16(std::clamp(value, 0.0, 65535.0));
}

qint16 clampToSigned(qint32 value)
{
    return qint16(std::clamp(value, qint32(-32768), qint32(32767)));
}

// Slow, bounded wander: two sine terms per sensor, zero at power-up, at most a quarter degree. The
// channels take their terms in turn, should the map have more of them than this table.
struct DriftTerms {
    double slowPeriodS;
    double fastPeriodS;
};
constexpr DriftTerms kChannelDrift[] = {{240.0, 61.0}, {300.0, 47.0}}; // channel 1, 2
constexpr DriftTerms kBoardDrift = {420.0, 90.0};
constexpr int kBoard = -1; // wander()'s phase of the board's sensor
constexpr double kSlowAmplitude = 0.2;
constexpr double kFastAmplitude = 0.05;

} // namespace

ModuleRegisters::ModuleRegisters(const ModuleSetup& setup)
    : m_setup(setup), m_line(setup.line), m_hardwareId(setup.hardwareId), m_random(setup.seed)
{
    for (int c = 0; c < kChannels; ++c)
        m_bath[std::size_t(c)].celsius = setup.channelCelsius[std::size_t(c)];
    m_settings[regOf(Param::Address)] = setup.station;
    m_settings[regOf(Param::Baud)] = quint16(LineSettings::positionOfBaud(setup.line.baud));
    m_settings[regOf(Param::Stop)] = quint16(setup.line.stopBits);
    m_settings[regOf(Param::Parity)] = quint16(setup.line.parity);
    for (int c = 0; c < kChannels; ++c) {
        if (const std::optional<quint16> offset = channelReg(Quantity::Offset, c))
            m_settings[*offset] = 0;
        if (const std::optional<quint16> b = channelReg(Quantity::BValue, c))
            m_settings[*b] = kDefaultBValue;
    }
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
    const ParamInfo* p = paramInfo(reg);
    return p && p->writable;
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
    const ParamInfo* p = paramInfo(reg);
    if (!p)
        return 0;
    const int channel = p->channel - 1;
    switch (kindOf(*p)) {
    case Kind::Setting:
        return m_settings.value(reg);
    case Kind::BoardTenths:
        return quint16(clampToSigned(qRound((m_setup.boardCelsius + wander(kBoard)) * 10)));
    case Kind::HardwareId:
        return m_hardwareId;
    case Kind::Hundredths:
    case Kind::Tenths: {
        const std::optional<qint32> v = scaled(channel, kindOf(*p) == Kind::Tenths ? 10 : 100);
        return quint16(v ? clampToSigned(*v) : kSensorFault);
    }
    case Kind::Ohms:
        return resistance(channel);
    }
    return 0;
}

ModbusException ModuleRegisters::checkWrite(quint16 reg, quint16 value) const
{
    const ParamInfo* p = paramInfo(reg);
    if (!p || !p->writable)
        return ModbusException::IllegalDataAddress;
    return inDocumentedRange(*p, value) ? ModbusException::None : ModbusException::IllegalDataValue;
}

void ModuleRegisters::write(quint16 reg, quint16 value)
{
    if (m_stuck.contains(reg))
        return;
    m_settings[reg] = value;
    // The line follows its registers at once; the reply to this write has been composed already.
    const std::optional<Param> p = paramAtRegister(reg);
    if (p == Param::Baud)
        m_line.baud = LineSettings::baudAtPosition(value);
    else if (p == Param::Stop)
        m_line.stopBits = LineSettings::StopBits(value);
    else if (p == Param::Parity)
        m_line.parity = LineSettings::Parity(value);
}

quint16 ModuleRegisters::station() const
{
    return m_settings.value(regOf(Param::Address));
}

double ModuleRegisters::channelCelsius(int channel) const
{
    return bathCelsius(channel) + m_noiseNow[std::size_t(channel)];
}

// A channel without an offset register reads as it measures; one without a B value register converts
// with the default B value.
qint16 ModuleRegisters::offsetTenths(int channel) const
{
    const std::optional<quint16> reg = channelReg(Quantity::Offset, channel);
    return reg ? qint16(m_settings.value(*reg)) : 0;
}

quint16 ModuleRegisters::bValue(int channel) const
{
    const std::optional<quint16> reg = channelReg(Quantity::BValue, channel);
    return reg ? m_settings.value(*reg) : kDefaultBValue;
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
    const qint64 v = roundScaled(*celsius * perDegree, 0) + offsetTenths(channel) * (perDegree / 10);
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
    const DriftTerms& d =
        phase == kBoard ? kBoardDrift : kChannelDrift[std::size_t(phase) % std::size(kChannelDrift)];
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
