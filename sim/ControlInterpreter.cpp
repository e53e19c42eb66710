/*
 * Turns one text line into a change on one station or on every station of the bus, and returns the
 * line's acknowledgement. Parsing and doing are separate: execute() looks the command word up in
 * kVerbs, the row's parser checks the arguments and packs the converted values into an Action, and
 * the action then runs on each chosen station. A parser sees only its arguments, so a bad command
 * is turned down before a station is touched. An empty Action is the one signal for arguments that
 * do not fit.
 */
#include "sim/ControlInterpreter.h"

#include "sim/ModuleRegisters.h"
#include "sim/StationBus.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

// What a command does to one station; rank is the station's address minus the lowest address when the
// command goes to every station, else 0.
using Action = std::function<void(SimStation&, int rank)>;

// One row per command. execute() compares the argument count with minArgs and maxArgs before it
// calls parse, so a parser may index args below minArgs without a check of its own; an optional
// argument beyond that needs one.
struct Verb {
    const char* name;
    int minArgs;
    int maxArgs;
    const char* usage;
    // Empty when the arguments do not fit the usage.
    Action (*parse)(const QStringList& args);
};

// Channels are 1 and 2 in a command and 0 and 1 in the registers: "2" gives {1}, "all" gives 0 to
// kChannels - 1. Other text, "01" included, gives nothing.
std::optional<QList<int>> channelsOf(const QString& text)
{
    if (text == QLatin1String("all")) {
        QList<int> every;
        for (int c = 0; c < ModuleRegisters::kChannels; ++c)
            every << c;
        return every;
    }
    if (text == QLatin1String("1") || text == QLatin1String("2"))
        return QList<int>{text.toInt() - 1};
    return std::nullopt;
}

std::optional<double> numberIn(const QString& text, double min, double max)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !(v >= min && v <= max))
        return std::nullopt;
    return v;
}

std::optional<qint64> integerIn(const QString& text, qint64 min, qint64 max)
{
    bool ok = false;
    // Base 0 takes the base from the prefix, as in C: "16" and "0x10" are both 16, and "010" is 8.
    const qint64 v = text.toLongLong(&ok, 0);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<bool> onOff(const QString& text)
{
    if (text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("off"))
        return false;
    return std::nullopt;
}

// A per-channel setting taking one number in min..max.
Action channelNumber(const QStringList& a, double min, double max, void (ModuleRegisters::*set)(int, double))
{
    const auto channels = channelsOf(a[0]);
    const auto v = numberIn(a[1], min, max);
    if (!channels || !v)
        return {};
    // The action holds its own copies of the values, since it runs after the parser has returned.
    return [channels = *channels, v = *v, set](SimStation& s, int) {
        for (int c : channels)
            (s.registers().*set)(c, v);
    };
}

Action parseBath(const QStringList& a)
{
    return channelNumber(a, ModuleRegisters::kMinCelsius, ModuleRegisters::kMaxCelsius,
                         &ModuleRegisters::setBath);
}

Action parseDrift(const QStringList& a)
{
    constexpr double kMaxPerMinute = 1000.0;
    return channelNumber(a, -kMaxPerMinute, kMaxPerMinute, &ModuleRegisters::setDrift);
}

Action parseNoise(const QStringList& a)
{
    constexpr double kMaxDeviation = 50.0;
    return channelNumber(a, 0.0, kMaxDeviation, &ModuleRegisters::setNoise);
}

Action parseFault(const QStringList& a)
{
    const auto channels = channelsOf(a[0]);
    const auto on = onOff(a[1]);
    if (!channels || !on)
        return {};
    return [channels = *channels, on = *on](SimStation& s, int) {
        for (int c : channels)
            s.registers().setSensorFault(c, on);
    };
}

Action parseSensor(const QStringList& a)
{
    const auto channels = channelsOf(a[0]);
    const auto r25 = numberIn(a[1], 1.0, 1e7);
    const auto b = numberIn(a[2], 1.0, 100000.0);
    if (!channels || !r25 || !b)
        return {};
    return [channels = *channels, sensor = SensorSetup{*r25, *b}](SimStation& s, int) {
        for (int c : channels)
            s.registers().setSensor(c, sensor);
    };
}

Action parseId(const QStringList& a)
{
    const auto id = integerIn(a[0], 0, 0xFFFF);
    if (!id)
        return {};
    // With stations at addresses 3 and 5, "id 100" gives them 100 and 102. The sum is cut to 16
    // bits, so it wraps to 0 after 65535.
    return [id = *id](SimStation& s, int rank) { s.registers().setHardwareId(quint16(id + rank)); };
}

Action parseMute(const QStringList&)
{
    return [](SimStation& s, int) { s.setMuted(true); };
}

Action parseUnmute(const QStringList&)
{
    return [](SimStation& s, int) { s.setMuted(false); };
}

Action parseMuteAfterWrites(const QStringList& a)
{
    const auto n = integerIn(a[0], 0, 1000000);
    if (!n)
        return {};
    return [n = int(*n)](SimStation& s, int) { s.muteAfterWrites(n); };
}

Action parseStuck(const QStringList& a)
{
    const auto reg = integerIn(a[0], 0, 0xFFFF);
    // A missing second word means on. A register that is not writable fails below as well, and so
    // gets the usage error.
    const auto on = a.size() > 1 ? onOff(a[1]) : std::optional<bool>(true);
    if (!reg || !on || !ModuleRegisters::isWritable(quint16(*reg)))
        return {};
    return [reg = quint16(*reg), on = *on](SimStation& s, int) { s.registers().setStuck(reg, on); };
}

Action parsePing(const QStringList&)
{
    // A function that does nothing, not an empty Action, which execute() would report as a usage
    // error.
    return [](SimStation&, int) {};
}

const Verb kVerbs[] = {
    {"bath", 2, 2, "bath 1|2|all DEGREES (-200..300)", parseBath},
    {"drift", 2, 2, "drift 1|2|all DEGREES_PER_MINUTE", parseDrift},
    {"noise", 2, 2, "noise 1|2|all DEGREES (0..50)", parseNoise},
    {"fault", 2, 2, "fault 1|2|all on|off", parseFault},
    {"sensor", 3, 3, "sensor 1|2|all R25_OHMS B", parseSensor},
    {"id", 1, 1, "id 0..65535", parseId},
    {"mute", 0, 0, "mute", parseMute},
    {"unmute", 0, 0, "unmute", parseUnmute},
    {"mute-after-writes", 1, 1, "mute-after-writes N", parseMuteAfterWrites},
    {"stuck", 1, 2, "stuck WRITABLE_REGISTER [on|off]", parseStuck},
    {"ping", 0, 0, "ping", parsePing},
};

const Verb* verbNamed(const QString& name)
{
    for (const Verb& v : kVerbs) {
        if (name == QLatin1String(v.name))
            return &v;
    }
    return nullptr;
}

} // namespace

ControlInterpreter::ControlInterpreter(StationBus& bus) : m_bus(bus) {}

std::optional<QString> ControlInterpreter::execute(const QString& line, std::chrono::milliseconds elapsed)
{
    // simplified() trims the ends and makes each run of white space one space, so the split below
    // yields no empty word. The acknowledgement echoes this form, not the raw line.
    const QString command = line.simplified();
    if (command.isEmpty() || command.startsWith(QLatin1Char('#')))
        return std::nullopt;
    auto error = [&command](const QString& what) {
        // Both texts go in by one arg() call, so a "%1" typed in the command is echoed as it
        // stands.
        return QStringLiteral("error %1: %2").arg(what, command);
    };

    QStringList words = command.split(QLatin1Char(' '));
    int only = -1;
    if (words.first() == QLatin1String("station")) {
        // More than two words are needed, so that a command word is left after mid(2).
        const auto address = words.size() > 2 ? integerIn(words[1], 0, 255) : std::nullopt;
        if (!address)
            return error(QStringLiteral("usage: station ADDRESS COMMAND"));
        only = m_bus.indexOf(quint16(*address));
        if (only < 0)
            return error(QStringLiteral("no station %1").arg(*address));
        words = words.mid(2);
    }
    const Verb* verb = verbNamed(words.first());
    if (!verb)
        return error(QStringLiteral("unknown command \"%1\"").arg(words.first()));
    const QStringList args = words.mid(1);
    const Action action =
        args.size() >= verb->minArgs && args.size() <= verb->maxArgs ? verb->parse(args) : Action{};
    if (!action)
        return error(QStringLiteral("usage: %1").arg(QLatin1String(verb->usage)));

    if (only >= 0) {
        // The time is set first, so that the action meets registers that already have this
        // command's time.
        m_bus.station(only).registers().setElapsed(elapsed);
        action(m_bus.station(only), 0);
    } else {
        // The lowest address must be known before the first action runs, since a rank is the
        // distance from it: addresses 3, 5 and 6 get ranks 0, 2 and 3.
        quint16 lowest = 0xFFFF;
        for (int i = 0; i < m_bus.size(); ++i)
            lowest = std::min(lowest, m_bus.station(i).registers().station());
        for (int i = 0; i < m_bus.size(); ++i) {
            SimStation& s = m_bus.station(i);
            s.registers().setElapsed(elapsed);
            action(s, s.registers().station() - lowest);
        }
    }
    return QStringLiteral("ok ") + command;
}

// The text is written by hand and not built from kVerbs, so a new command needs a row there and a
// line here.
QString ControlInterpreter::summary()
{
    return QStringLiteral(R"(Control commands, one a line on stdin or the --control FIFO; each is
acknowledged on stdout with "ok <command>" or "error <why>: <command>".
Without "station A" a command applies to every station. CH is 1, 2 or all.
  bath CH DEG           the sensor's bath is at DEG degrees from now
  drift CH DEG_PER_MIN  the bath ramps by that much a minute from now (0 stops)
  noise CH DEG          readings scatter with this standard deviation (0: none)
  fault CH on|off       sensor fault: temperatures -2048, resistance 65535
  sensor CH R25 B       fit a sensor with this R25 (ohms) and true B value
  id N                  hardware ID N (every station: N + address - lowest)
  mute | unmute         stop answering (writes are not taken) / answer again
  mute-after-writes N   answer N more writes; the next one finds it silent
  stuck REG [on|off]    writes to register REG are acknowledged, not taken
  station A COMMAND     COMMAND for the station at address A only
  ping                  changes nothing (a test waits for its "ok ping")
)");
}
