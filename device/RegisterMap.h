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
constexpr std::array<int, 12> kPcBaudRates = {300,   600,   1200,  2400,  4800,  9600,
                                              19200, 38400, 43000, 56000, 57600, 115200};
// The module's baud register: position -> bit/s; position 0 stands for a rate it does not support.
constexpr std::array<ListEntry, 12> kModuleBaudPositions = {{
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
constexpr std::array<ListEntry, 3> kModuleParityPositions = {{{0, "none"}, {1, "odd"}, {2, "even"}}};
constexpr std::array<ListEntry, 3> kModuleStopPositions = {{{1.0, "1"}, {1.5, "1.5"}, {2.0, "2"}}};

// The whole table, in register order.
std::span<const ParamInfo> allParams();
const ParamInfo& info(Param param);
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
// The same from command-line text: a number, or for list registers also an entry's text ("even").
Encoded encodeText(Param param, const QString& text);
// Halves to even, after snapping to 1e-6: binary noise in a scaled decimal (a half that lands a hair
// below .5) does not decide the rounding.
qint64 roundScaled(double value, int decimals);

// The value as plain text for a log or terminal: "25.3", "9600", "even", "0x5A3C" for the hardware ID.
QString plainText(Param param, quint16 raw);
const char* unitText(Unit unit); // "°C", "Ω", "bit/s", ""
