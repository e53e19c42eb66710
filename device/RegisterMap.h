#pragma once

#include "device/Outcome.h"
#include "device/Param.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <optional>
#include <span>

// Every holding register of the module, as one table. The simulator's register model, kt70ctl and the
// windows take numbers, scales, limits and lists from here.

enum class Unit { None, Celsius, Ohm, BitsPerSecond };

// What a register measures or sets; channel tells the two inputs apart.
enum class Quantity {
    StationAddress,
    BaudRate,
    StopBits,
    Parity,
    ModuleTemperature,
    HardwareId,
    Temperature,     // tenths of a degree
    FineTemperature, // hundredths of a degree
    Resistance,
    Offset,
    BValue,
};

// One position of a list register: the value it stands for and its name on the command line.
struct ListEntry {
    double value;
    const char* text;
};

struct ParamInfo {
    Param param;
    quint16 reg;
    const char* name; // command-line name: "ch1", "offset1", "baud" ...
    Quantity quantity;
    int channel; // 1 or 2 for per-channel registers, 0 otherwise
    Unit unit;
    int decimals;     // value = raw / 10^decimals (list registers: 0, the raw word is the position)
    bool isSigned;    // the word is two's complement
    bool hasFault;    // faultRaw means "sensor open or shorted"
    quint16 faultRaw; // the word as read, e.g. 0xF800 for -2048
    bool writable;
    bool changesLine; // writing it changes how the module talks (address, rate, framing)
    double min;       // documented range of the value (list registers: of the position)
    double max;
    std::span<const ListEntry> list; // list registers only: position -> value
};

// The module's sensor-fault word in the temperature registers.
constexpr qint16 kFaultTemperature = -2048;
// What a resistance register reads while its sensor is open.
constexpr quint16 kFaultResistance = 0xFFFF;

// The PC rates a port can be set to, in the order the window's rate list shows them.
inline constexpr std::array<int, 12> kPcBaudRates = {300,   600,   1200,  2400,  4800,  9600,
                                                     19200, 38400, 43000, 56000, 57600, 115200};
// The module's baud register: position -> bit/s; position 0 stands for a rate it does not support.
inline constexpr std::array<ListEntry, 12> kModuleBaudPositions = {{
    {0, "unsupported"},
    {600, "600"},
    {1200, "1200"},
    {2400, "2400"},
    {4800, "4800"},
    {9600, "9600"},
    {19200, "19200"},
    {38400, "38400"},
    {43000, "43000"},
    {56000, "56000"},
    {57600, "57600"},
    {115200, "115200"},
}};
inline constexpr std::array<ListEntry, 3> kModuleParityPositions = {{{0, "none"}, {1, "odd"}, {2, "even"}}};
inline constexpr std::array<ListEntry, 3> kModuleStopPositions = {{{1.0, "1"}, {1.5, "1.5"}, {2.0, "2"}}};

// The module rates it is most often set to: kt70ctl detect tries them before the others.
inline constexpr std::array<int, 2> kCommonModuleRates = {9600, 19200};

// The window's auto-detect sweep: the PC rates, slowest first, without the one the window cannot set.
constexpr int kUnsupportedPcRate = 43000;
inline constexpr std::array<int, kPcBaudRates.size() - 1> kSweepBaudRates = [] {
    std::array<int, kPcBaudRates.size() - 1> rates{};
    std::size_t n = 0;
    for (int rate : kPcBaudRates) {
        if (rate != kUnsupportedPcRate)
            rates[n++] = rate;
    }
    return rates;
}();

// The rows, here rather than in a source file so that register numbers are compile-time constants for
// the window's tables and the simulator's switch statements.
namespace RegisterTable {

using Q = Quantity;
using U = Unit;

constexpr quint16 kFaultWord = quint16(kFaultTemperature);
constexpr double kWordMax = 65535;
constexpr double kTenthsMin = -3276.8;
constexpr double kTenthsMax = 3276.7;

// clang-format off
inline constexpr ParamInfo kParams[] = {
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

} // namespace RegisterTable

// The whole table, in register order.
constexpr std::span<const ParamInfo> allParams()
{
    return RegisterTable::kParams;
}
constexpr const ParamInfo& info(Param param)
{
    return RegisterTable::kParams[std::size_t(param)];
}
constexpr quint16 registerOf(Param param)
{
    return info(param).reg;
}
// The row of a quantity for one input (channel 1, 2 ...; 0 for the module's own), if the map has one.
constexpr std::optional<Param> paramOf(Quantity quantity, int channel)
{
    for (const ParamInfo& p : RegisterTable::kParams) {
        if (p.quantity == quantity && p.channel == channel)
            return p.param;
    }
    return std::nullopt;
}
// How many inputs the module has: the highest channel of the map's rows. Whatever keeps a value per
// channel (the simulator's baths and sensors) is sized by it.
constexpr int channelCount()
{
    int channels = 0;
    for (const ParamInfo& p : RegisterTable::kParams)
        channels = p.channel > channels ? p.channel : channels;
    return channels;
}
std::optional<Param> findParam(const QString& name);
std::optional<Param> paramAtRegister(quint16 reg);

// Runs of adjacent registers that one read request covers, in register order, each at most maxCount long;
// a parameter named twice is read once.
struct RegisterRun {
    quint16 first = 0;
    QVector<Param> params; // params[i] lives at first + i
    int count() const { return int(params.size()); }
};
QVector<RegisterRun> contiguousRuns(const QVector<Param>& params, int maxCount = 125);

// Value of a word as read: raw / 10^decimals, signed when the register is; for list registers the value
// at that position (NaN for a position outside the list).
double valueOf(Param param, quint16 raw);
bool isFault(Param param, quint16 raw);

// The word that carries value: scaled by 10^decimals and rounded halves to even, then checked against
// the documented range. List registers take the value a position stands for (9600, 1.5, or 1 for odd).
struct Encoded {
    quint16 raw = 0;
    std::optional<Outcome> error; // BadValue or ReadOnly
    bool ok() const { return !error; }
};
Encoded encode(Param param, double value);
// A value typed on the command line: a number, or for list registers also an entry's text ("even").
std::optional<double> parseValue(Param param, const QString& text);
// A value taken as given, as kt70ctl, profiles and batches give them: a register takes only the numbers
// it can hold. A whole-number register (station address, B value) refuses 1.5 and a register of tenths
// refuses 0.05 rather than writing a neighbour the user did not ask for; the refusal names both
// neighbours (Outcome::tooPrecise). The window rounds instead, with a note that says so.
Encoded encodeExact(Param param, double value);
// The same from command-line text: a number, or for list registers also an entry's text ("even") or
// "position N" for a position the list does not name (what `read` and `dump` show for one).
Encoded encodeText(Param param, const QString& text);
// "position 12" of a list register, as plainText() shows a position its list does not name.
std::optional<quint16> parsePosition(Param param, const QString& text);
// A position inside the list's documented range (baud: 1 .. 11, not 0, "unsupported").
bool isDocumentedPosition(Param param, quint16 raw);
// What a register of this many decimals holds, for messages: "whole numbers", "tenths", "hundredths".
QString resolutionText(int decimals);
// Halves to even, after snapping to 1e-6: binary noise in a scaled decimal (a half that lands a hair
// below .5) does not decide the rounding.
qint64 roundScaled(double value, int decimals);

// The value as plain text for a log or terminal: "25.3", "9600", "even", "0x5A3C" for the hardware ID.
QString plainText(Param param, quint16 raw);
// A module's hardware ID as the tool windows and kt70ctl's tables show it: "48879 (0xBEEF)", the
// number as a person reads it and the form on the module's label. Records keep their own forms.
QString moduleIdShown(quint16 id);
const char* unitText(Unit unit); // "°C", "Ω", "bit/s", ""
