#include "device/RegisterMap.h"

#include "protocol/Conversions.h"
#include "protocol/RegisterMap.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Q = Quantity;
using U = Unit;

constexpr quint16 kFaultWord = quint16(kFaultTemperature);

// The module's baud positions are one list: the window's request and reply tables read the same
// positions from protocol/, which cannot see this map.
static_assert(
    [] {
        if (std::size(Reg::kModuleBaudRates) != kModuleBaudPositions.size())
            return false;
        for (std::size_t i = 0; i < kModuleBaudPositions.size(); ++i) {
            if (kModuleBaudPositions[i].value != Reg::kModuleBaudRates[i])
                return false;
        }
        return true;
    }(),
    "the module's baud positions differ between device/ and protocol/");
constexpr double kWordMax = 65535;
constexpr double kTenthsMin = -3276.8;
constexpr double kTenthsMax = 3276.7;

// clang-format off
constexpr ParamInfo kParams[] = {
    {Param::Address, 0x0001, "address", Q::StationAddress, 0, U::None, 0, false, false, 0, true, true, 1, 247, {}},
    {Param::Baud, 0x0003, "baud", Q::BaudRate, 0, U::BitsPerSecond, 0, false, false, 0, true, true, 1, 11, kModuleBaudPositions},
    {Param::Stop, 0x0008, "stop", Q::StopBits, 0, U::None, 0, false, false, 0, true, true, 0, 2, kModuleStopPositions},
    {Param::Parity, 0x0009, "parity", Q::Parity, 0, U::None, 0, false, false, 0, true, true, 0, 2, kModuleParityPositions},
    {Param::ModuleTemp, 0x0020, "module-temp", Q::ModuleTemperature, 0, U::Celsius, 1, true, true, kFaultWord, false, false, kTenthsMin, kTenthsMax, {}},
    {Param::Id, 0x0021, "id", Q::HardwareId, 0, U::None, 0, false, false, 0, false, false, 0, kWordMax, {}},
    {Param::Ch1, 0x0028, "ch1", Q::Temperature, 1, U::Celsius, 1, true, true, kFaultWord, false, false, kTenthsMin, kTenthsMax, {}},
    {Param::Ch2, 0x0029, "ch2", Q::Temperature, 2, U::Celsius, 1, true, true, kFaultWord, false, false, kTenthsMin, kTenthsMax, {}},
    {Param::Ch1Fine, 0x003C, "ch1-fine", Q::FineTemperature, 1, U::Celsius, 2, true, true, kFaultWord, false, false, -327.68, 327.67, {}},
    {Param::Ch2Fine, 0x003D, "ch2-fine", Q::FineTemperature, 2, U::Celsius, 2, true, true, kFaultWord, false, false, -327.68, 327.67, {}},
    {Param::Res1, 0x0050, "res1", Q::Resistance, 1, U::Ohm, 0, false, true, kFaultResistance, false, false, 0, kWordMax, {}},
    {Param::Res2, 0x0051, "res2", Q::Resistance, 2, U::Ohm, 0, false, true, kFaultResistance, false, false, 0, kWordMax, {}},
    // One signed byte's worth of tenths in a signed word.
    {Param::Offset1, 0x01F4, "offset1", Q::Offset, 1, U::Celsius, 1, true, false, 0, true, false, -12.8, 12.7, {}},
    {Param::Offset2, 0x01F5, "offset2", Q::Offset, 2, U::Celsius, 1, true, false, 0, true, false, -12.8, 12.7, {}},
    // The module takes any word; 0 leaves it unable to convert, and its channel reads as a fault.
    {Param::B1, 0x0258, "b1", Q::BValue, 1, U::None, 0, false, false, 0, true, false, 0, kWordMax, {}},
    {Param::B2, 0x0259, "b2", Q::BValue, 2, U::None, 0, false, false, 0, true, false, 0, kWordMax, {}},
};
// clang-format on

constexpr bool inParamOrder()
{
    for (std::size_t i = 0; i < std::size(kParams); ++i) {
        if (int(kParams[i].param) != int(i) || (i > 0 && kParams[i].reg <= kParams[i - 1].reg))
            return false;
    }
    return true;
}
static_assert(inParamOrder(), "rows follow the Param order, which is register order");

double scale(int decimals)
{
    return std::pow(10.0, decimals);
}

bool isList(const ParamInfo& p)
{
    return !p.list.empty();
}

Outcome refused(const ParamInfo& p, Outcome::Kind kind, double value)
{
    Outcome o = Outcome::of(kind);
    o.param = p.param;
    o.value = value;
    o.min = p.min;
    o.max = p.max;
    return o;
}

Encoded encodeListValue(const ParamInfo& p, double value)
{
    for (int i = int(p.min); i <= int(p.max); ++i) {
        if (p.list[std::size_t(i)].value == value)
            return {quint16(i), std::nullopt};
    }
    return {0, refused(p, Outcome::Kind::BadValue, value)};
}

} // namespace

std::span<const ParamInfo> allParams()
{
    return kParams;
}

const ParamInfo& info(Param param)
{
    return kParams[std::size_t(param)];
}

std::optional<Param> findParam(const QString& name)
{
    const QString wanted = name.trimmed().toLower();
    for (const ParamInfo& p : kParams) {
        if (wanted == QLatin1String(p.name))
            return p.param;
    }
    return std::nullopt;
}

std::optional<Param> paramAtRegister(quint16 reg)
{
    for (const ParamInfo& p : kParams) {
        if (p.reg == reg)
            return p.param;
    }
    return std::nullopt;
}

QVector<RegisterRun> contiguousRuns(const QVector<Param>& params, int maxCount)
{
    QVector<Param> sorted = params;
    std::sort(sorted.begin(), sorted.end(), [](Param a, Param b) { return info(a).reg < info(b).reg; });
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QVector<RegisterRun> runs;
    for (Param p : sorted) {
        const quint16 reg = info(p).reg;
        if (runs.isEmpty() || runs.last().first + runs.last().count() != reg ||
            runs.last().count() >= maxCount)
            runs.append(RegisterRun{reg, {}});
        runs.last().params.append(p);
    }
    return runs;
}

double valueOf(Param param, quint16 raw)
{
    const ParamInfo& p = info(param);
    if (isList(p))
        return raw < p.list.size() ? p.list[raw].value : std::numeric_limits<double>::quiet_NaN();
    const double word = p.isSigned ? double(qint16(raw)) : double(raw);
    return word / scale(p.decimals);
}

bool isFault(Param param, quint16 raw)
{
    const ParamInfo& p = info(param);
    return p.hasFault && raw == p.faultRaw;
}

qint64 roundScaled(double value, int decimals)
{
    constexpr double kNoise = 1e6;
    constexpr double kLimit = 1e12; // far beyond any word, and still exact after snapping
    const double scaled = std::clamp(value * scale(decimals), -kLimit, kLimit);
    return qint64(roundHalfEven(std::round(scaled * kNoise) / kNoise));
}

Encoded encode(Param param, double value)
{
    const ParamInfo& p = info(param);
    if (!p.writable)
        return {0, refused(p, Outcome::Kind::ReadOnly, value)};
    if (!std::isfinite(value))
        return {0, refused(p, Outcome::Kind::BadValue, value)};
    if (isList(p))
        return encodeListValue(p, value);
    const qint64 scaled = roundScaled(value, p.decimals);
    if (scaled < roundScaled(p.min, p.decimals) || scaled > roundScaled(p.max, p.decimals))
        return {0, refused(p, Outcome::Kind::BadValue, value)};
    return {quint16(scaled & 0xFFFF), std::nullopt};
}

std::optional<double> parseValue(Param param, const QString& text)
{
    const QString t = text.trimmed();
    for (const ListEntry& e : info(param).list) {
        if (t.compare(QLatin1String(e.text), Qt::CaseInsensitive) == 0)
            return e.value;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

Encoded encodeText(Param param, const QString& text)
{
    const std::optional<double> value = parseValue(param, text);
    if (value)
        return encode(param, *value);
    const ParamInfo& p = info(param);
    Encoded e{0, refused(p, p.writable ? Outcome::Kind::BadValue : Outcome::Kind::ReadOnly, 0)};
    e.error->name = text;
    return e;
}

QString plainText(Param param, quint16 raw)
{
    const ParamInfo& p = info(param);
    if (isFault(param, raw))
        return QStringLiteral("fault");
    if (isList(p)) {
        return raw < p.list.size() ? QString::fromLatin1(p.list[raw].text)
                                   : QStringLiteral("position %1").arg(raw);
    }
    if (p.quantity == Quantity::HardwareId)
        return QStringLiteral("0x") + QString::number(raw, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QString::number(valueOf(param, raw), 'f', p.decimals);
}

const char* unitText(Unit unit)
{
    switch (unit) {
    case Unit::Celsius:
        return "°C";
    case Unit::Ohm:
        return "Ω";
    case Unit::BitsPerSecond:
        return "bit/s";
    case Unit::None:
        break;
    }
    return "";
}
