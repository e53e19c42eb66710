#include "SimOptions.h"

#include "ComPortMap.h"

#include <QCommandLineParser>

#include <optional>

namespace {

const char* const kNotes = R"(
Line settings:
  The simulator reads the settings that the program at the other end applied
  to its side of the pseudo-terminal, for every frame, and ignores frames sent
  at another baud rate or another number of stop bits, as a module on a wire
  would fail to receive them. Rates outside the classic termios constants
  (43000, 56000, ...) are read exactly. Parity cannot be checked: the Linux
  pseudo-terminal driver clears the parity flag, so --parity only sets what
  register 0x0009 reports.
  A write of the baud rate, stop-bit or parity position (registers 0x0003,
  0x0008, 0x0009) or of the station address
  takes effect at once after its reply: the reply goes out with the old
  settings, the next request must use the new ones.

Port:
  The device is a pseudo-terminal, linked as comN in the tool's port directory
  ($KT70_PORT_DIR, else ${XDG_CONFIG_HOME:-~/.config}/kt70tool/ports) or at
  --link PATH. Once it serves, the simulator prints one line:
  "kt70sim: serving COM3 on /dev/pts/7 (link ...) at 9600 8N1, station 1".
  It removes the link when it ends (SIGINT, SIGTERM, SIGHUP). While no program
  has the port open it sleeps.

Registers:
  0x0000-0x0009 configuration (0x0001 station, 0x0003 baud position, 0x0008
  stop bits, 0x0009 parity; the others read 0), 0x0020 module temperature,
  0x0021 hardware ID, 0x0028-0x0029 channel temperatures in tenths,
  0x003C-0x003D in hundredths, 0x0050-0x0051 NTC resistances, 0x01F4-0x01F5
  offsets in tenths (-128..127), 0x0258-0x0259 B values. Other registers
  answer exception 02, bad counts and values 03, other functions 01; frames
  with a wrong CRC get no answer. The module answers at its station and at 00.
)";

void addOptions(QCommandLineParser& p)
{
    p.setApplicationDescription(QStringLiteral("Simulated KT70 temperature transmitter on a pseudo-terminal\n"
                                               "(Modbus RTU functions 03, 06 and 16)."));
    p.addHelpOption();
    p.addVersionOption();
    p.addOptions({
        {QStringLiteral("com"),
         QStringLiteral("Link the device as COM <n> (default: the first free number)."), QStringLiteral("n")},
        {QStringLiteral("link"), QStringLiteral("Link the device at <path> instead of a COM number."),
         QStringLiteral("path")},
        {QStringLiteral("address"), QStringLiteral("Station address 1..247 (default 1)."),
         QStringLiteral("a")},
        {QStringLiteral("baud"), QStringLiteral("Baud rate the module runs at, any rate (default 9600)."),
         QStringLiteral("b")},
        {QStringLiteral("parity"), QStringLiteral("none, odd or even (default none)."), QStringLiteral("p")},
        {QStringLiteral("stop"), QStringLiteral("Stop bits 1, 1.5 or 2 (default 1)."), QStringLiteral("s")},
        {QStringLiteral("fault"),
         QStringLiteral("Sensor fault on channel 1 or 2: its temperatures read -2048 "
                        "(may be given twice)."),
         QStringLiteral("ch")},
        {QStringLiteral("delay-ms"),
         QStringLiteral("Delay from the end of a request to the reply (default 5)."), QStringLiteral("ms")},
        {QStringLiteral("log"), QStringLiteral("Write every request and what became of it to <file>."),
         QStringLiteral("file")},
        {QStringLiteral("ch1"), QStringLiteral("Channel 1 temperature in degrees (default 25.3)."),
         QStringLiteral("t")},
        {QStringLiteral("ch2"), QStringLiteral("Channel 2 temperature in degrees (default 24.6)."),
         QStringLiteral("t")},
        {QStringLiteral("no-drift"), QStringLiteral("Keep the readings exactly where they start.")},
        {QStringLiteral("id"), QStringLiteral("Hardware ID, 0..65535 or 0x.... (default 0x5A3C)."),
         QStringLiteral("n")},
        {QStringLiteral("flood"), QStringLiteral("Send garbage without pause at baud/10 bytes per second "
                                                 "instead of answering.")},
        {QStringLiteral("flood-seconds"),
         QStringLiteral("Flood for <s> seconds, then answer normally "
                        "(implies --flood)."),
         QStringLiteral("s")},
    });
}

std::optional<qint64> integerIn(const QString& text, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 0);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<double> numberIn(const QString& text, double min, double max)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

// Reads one integer option into target when given; false (with the error set) when it is out of range.
template <typename T>
bool takeInteger(const QCommandLineParser& p, const char* name, qint64 min, qint64 max, T& target,
                 QString& error)
{
    const QString key = QLatin1String(name);
    if (!p.isSet(key))
        return true;
    const std::optional<qint64> v = integerIn(p.value(key), min, max);
    if (!v) {
        error = QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                    .arg(key)
                    .arg(min)
                    .arg(max)
                    .arg(p.value(key));
        return false;
    }
    target = T(*v);
    return true;
}

bool takeCelsius(const QCommandLineParser& p, const char* name, double& target, QString& error)
{
    constexpr double kMin = -200.0, kMax = 300.0; // hundredths and offset stay inside 16 bits
    const QString key = QLatin1String(name);
    if (!p.isSet(key))
        return true;
    const std::optional<double> v = numberIn(p.value(key), kMin, kMax);
    if (!v) {
        error = QStringLiteral("--%1 takes degrees from %2 to %3, not \"%4\"")
                    .arg(key)
                    .arg(kMin)
                    .arg(kMax)
                    .arg(p.value(key));
        return false;
    }
    target = *v;
    return true;
}

bool takeLine(const QCommandLineParser& p, LineSettings& line, QString& error)
{
    constexpr qint64 kMaxBaud = 4000000;
    if (!takeInteger(p, "baud", 1, kMaxBaud, line.baud, error))
        return false;
    if (p.isSet(QStringLiteral("parity"))) {
        const auto parity = parityFromText(p.value(QStringLiteral("parity")));
        if (!parity) {
            error = QStringLiteral("--parity takes none, odd or even");
            return false;
        }
        line.parity = *parity;
    }
    if (p.isSet(QStringLiteral("stop"))) {
        const auto stop = stopBitsFromText(p.value(QStringLiteral("stop")));
        if (!stop) {
            error = QStringLiteral("--stop takes 1, 1.5 or 2");
            return false;
        }
        line.stopBits = *stop;
    }
    return true;
}

bool takeFaults(const QCommandLineParser& p, std::array<bool, 2>& faults, QString& error)
{
    for (const QString& v : p.values(QStringLiteral("fault"))) {
        if (v != QLatin1String("1") && v != QLatin1String("2")) {
            error = QStringLiteral("--fault takes channel 1 or 2, not \"%1\"").arg(v);
            return false;
        }
        faults[v == QLatin1String("1") ? 0 : 1] = true;
    }
    return true;
}

bool takeFlood(const QCommandLineParser& p, SimOptions& o, QString& error)
{
    o.flood = p.isSet(QStringLiteral("flood"));
    if (!p.isSet(QStringLiteral("flood-seconds")))
        return true;
    const std::optional<double> s = numberIn(p.value(QStringLiteral("flood-seconds")), 0.001, 86400.0);
    if (!s) {
        error = QStringLiteral("--flood-seconds takes a positive number of seconds");
        return false;
    }
    o.flood = true;
    o.floodFor = std::chrono::milliseconds(qRound64(*s * 1000.0));
    return true;
}

bool takePort(const QCommandLineParser& p, SimOptions& o, QString& error)
{
    if (p.isSet(QStringLiteral("com")) && p.isSet(QStringLiteral("link"))) {
        error = QStringLiteral("--com and --link exclude each other");
        return false;
    }
    o.link = p.value(QStringLiteral("link"));
    return takeInteger(p, "com", ComPortMap::kFirstPort, ComPortMap::kLastPort, o.com, error);
}

bool takeAll(const QCommandLineParser& p, SimOptions& o, QString& error)
{
    qint64 delayMs = o.replyDelay.count();
    const bool ok = takePort(p, o, error) && takeInteger(p, "address", 1, 247, o.module.station, error) &&
                    takeLine(p, o.module.line, error) && takeFaults(p, o.module.sensorFault, error) &&
                    takeInteger(p, "delay-ms", 0, 60000, delayMs, error) &&
                    takeCelsius(p, "ch1", o.module.channelCelsius[0], error) &&
                    takeCelsius(p, "ch2", o.module.channelCelsius[1], error) &&
                    takeInteger(p, "id", 0, 0xFFFF, o.module.hardwareId, error) && takeFlood(p, o, error);
    o.replyDelay = std::chrono::milliseconds(delayMs);
    o.module.drift = !p.isSet(QStringLiteral("no-drift"));
    o.logFile = p.value(QStringLiteral("log"));
    return ok;
}

} // namespace

SimOptionsResult parseSimOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    SimOptionsResult result;
    if (!parser.parse(arguments)) {
        result.message = parser.errorText();
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.status = SimOptionsResult::Status::Help;
        result.message = QStringLiteral("kt70sim " KT70_VERSION "\n");
        return result;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        result.status = SimOptionsResult::Status::Help;
        result.message = parser.helpText() + QLatin1String(kNotes);
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.message =
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return result;
    }
    if (takeAll(parser, result.options, result.message))
        result.status = SimOptionsResult::Status::Run;
    return result;
}
