#include "sim/SimOptions.h"

#include "serial/ComPortMap.h"
#include "sim/ControlInterpreter.h"

#include <QCommandLineParser>

#include <algorithm>
#include <optional>

namespace {

// Lines of at most 80 columns, like the option list QCommandLineParser wraps.
const char* const kNotes = R"(
Stations:
  --stations 1,2,5-8 (or --address given several times) puts one station per
  address on the line, each with its own registers; the first listed address
  has --id, the others --id + (address - lowest address). Each answers only
  its own address. Address 00 is answered as the station's own when one
  station is on the line; with several, whose replies would collide, none
  answers it and none takes it.

Timing:
  Replies leave as a wire at the module's rate would carry them: the request's
  own time on the line (bytes x bits per character / baud; 10 bits for 8N1, 11
  for 8E1, 8O1 and 8N2), then 3.5 characters (at least 2 ms) + 1 ms + the
  --delay-ms delay, then the reply at one character per character time.

Sensors:
  Each channel's sensor (default R25 10000 ohms, B 3950) sits in a bath at the
  --ch1/--ch2 temperature. 0x0050/0x0051 hold its resistance, in whole ohms up
  to 65535. The temperatures are what the module computes from the exact
  resistance with --nominal-r25 and the B value register, plus the offset,
  rounded half to even.

Line settings:
  The simulator reads the baud rate and stop bits that the program applied to
  its side of the pseudo-terminal, for every frame, and ignores frames sent at
  others, as a module on a wire would fail to receive them; any rate is read
  exactly. Parity cannot be checked (the Linux pseudo-terminal driver clears
  the parity flag), so --parity only sets what register 0x0009 reports and the
  bits per character. A write of the station address, or of the baud, stop
  bit or parity position (registers 0x0001, 0x0003, 0x0008, 0x0009),
  takes effect at once after its reply: the next request must use it.

Network:
  --tcp-listen [HOST:]PORT serves the stations as a Modbus TCP gateway would
  (unit id = station; exception 0B for a unit no station answers),
  --rtu-tcp-listen [HOST:]PORT as a transparent serial server carrying RTU
  frames unchanged; either or both, instead of the pseudo-terminal. HOST is
  127.0.0.1 unless given (0.0.0.0 listens on every interface: plain TCP, no
  security); PORT 0 takes any free port. Replies leave after the time the
  request and reply would take on the stations' serial line and the
  turnaround, --delay-ms included. Once it listens the simulator prints
  "kt70sim: listening on tcp://127.0.0.1:40123 at 9600 8N1, station 1"
  (both addresses when both are asked).

Port:
  The device is a pseudo-terminal, linked as comN in $KT70_PORT_DIR (else
  ${XDG_CONFIG_HOME:-~/.config}/kt70tool/ports) or at --link PATH. Once it
  serves, the simulator prints one line: "kt70sim: serving COM3 on /dev/pts/7
  (link ...) at 9600 8N1, station 1" ("stations 1,2,5" with several). It
  removes the link when it ends (SIGINT, SIGTERM, SIGHUP).

Registers:
  0x0000-0x0009 configuration (0x0001 station, 0x0003 baud position, 0x0008
  stop bits, 0x0009 parity; the others read 0), 0x0020 module temperature,
  0x0021 hardware ID, 0x0028-0x0029 temperatures in tenths, 0x003C-0x003D in
  hundredths, 0x0050-0x0051 NTC resistances, 0x01F4-0x01F5 offsets in tenths
  (-128..127), 0x0258-0x0259 B values. Other registers answer exception 02,
  bad counts and values 03, other functions 01; a wrong CRC gets no answer.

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
        {QStringLiteral("address"), QStringLiteral("Station address 1..247 (default 1; may be repeated)."),
         QStringLiteral("a")},
        {QStringLiteral("stations"), QStringLiteral("Stations on the line, e.g. 1,2,5-8."),
         QStringLiteral("list")},
        {QStringLiteral("baud"), QStringLiteral("Baud rate the module runs at, any rate (default 9600)."),
         QStringLiteral("b")},
        {QStringLiteral("parity"), QStringLiteral("none, odd or even (default none)."), QStringLiteral("p")},
        {QStringLiteral("stop"), QStringLiteral("Stop bits 1, 1.5 or 2 (default 1)."), QStringLiteral("s")},
        {QStringLiteral("fault"),
         QStringLiteral("Sensor fault on channel 1 or 2: its temperatures read -2048 "
                        "(may be given twice)."),
         QStringLiteral("ch")},
        {QStringLiteral("delay-ms"),
         QStringLiteral("Extra delay before each reply, on top of the turnaround (default 0)."),
         QStringLiteral("ms")},
        {QStringLiteral("log"), QStringLiteral("Write every request and what became of it to <file>."),
         QStringLiteral("file")},
        {QStringLiteral("ch1"), QStringLiteral("Channel 1 bath temperature in degrees (default 25.3)."),
         QStringLiteral("t")},
        {QStringLiteral("ch2"), QStringLiteral("Channel 2 bath temperature in degrees (default 24.6)."),
         QStringLiteral("t")},
        {QStringLiteral("sensor"),
         QStringLiteral("Sensor of channel <ch>: its R25 in ohms and true B, e.g. 1:10500:3900."),
         QStringLiteral("ch:r25:b")},
        {QStringLiteral("nominal-r25"),
         QStringLiteral("R25 the module converts with, in ohms (default 10000)."), QStringLiteral("ohms")},
        {QStringLiteral("noise"), QStringLiteral("Standard deviation of both channels' readings, degrees."),
         QStringLiteral("t")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the noise (default 1)."), QStringLiteral("n")},
        {QStringLiteral("no-drift"),
         QStringLiteral("No slow wander of the baths (a drift command still ramps them).")},
        {QStringLiteral("id"), QStringLiteral("Hardware ID, 0..65535 or 0x.... (default 0x5A3C)."),
         QStringLiteral("n")},
        {QStringLiteral("mute"), QStringLiteral("Start silent (the unmute command ends it).")},
        {QStringLiteral("control"),
         QStringLiteral("Read control commands from the FIFO <path> too (created if missing)."),
         QStringLiteral("path")},
        {QStringLiteral("flood"), QStringLiteral("Send garbage without pause at baud/10 bytes per second "
                                                 "instead of answering.")},
        {QStringLiteral("tcp-listen"),
         QStringLiteral("Serve Modbus TCP at [<host>:]<port> (host 127.0.0.1 unless given; port 0: any)."),
         QStringLiteral("addr")},
        {QStringLiteral("rtu-tcp-listen"),
         QStringLiteral("Serve RTU over TCP at [<host>:]<port> (host 127.0.0.1 unless given; port 0: any)."),
         QStringLiteral("addr")},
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
    constexpr double kMin = ModuleRegisters::kMinCelsius, kMax = ModuleRegisters::kMaxCelsius;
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

bool takeFaults(const QCommandLineParser& p, std::array<bool, ModuleSetup::kChannels>& faults, QString& error)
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

// "1,2,5-8" into ascending addresses 1..247.
std::optional<QList<quint16>> addressList(const QString& text)
{
    QList<quint16> list;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QStringList ends = part.split(QLatin1Char('-'));
        const std::optional<qint64> first = integerIn(ends.first(), 1, 247);
        const std::optional<qint64> last = ends.size() == 2 ? integerIn(ends[1], 1, 247) : first;
        if (ends.size() > 2 || !first || !last || *last < *first)
            return std::nullopt;
        for (qint64 a = *first; a <= *last; ++a)
            list << quint16(a);
    }
    return list;
}

bool takeStations(const QCommandLineParser& p, SimOptions& o, QString& error)
{
    QList<quint16> all;
    for (const QString& v : p.values(QStringLiteral("address"))) {
        const std::optional<qint64> a = integerIn(v, 1, 247);
        if (!a) {
            error = QStringLiteral("--address takes a whole number from 1 to 247, not \"%1\"").arg(v);
            return false;
        }
        all << quint16(*a);
    }
    for (const QString& v : p.values(QStringLiteral("stations"))) {
        const std::optional<QList<quint16>> list = addressList(v);
        if (!list) {
            error = QStringLiteral("--stations takes addresses 1..247 like 1,2,5-8, not \"%1\"").arg(v);
            return false;
        }
        all += *list;
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    if (!all.isEmpty())
        o.module.station = all.first();
    if (all.size() > 1)
        o.stations = all;
    return true;
}

bool takeSensors(const QCommandLineParser& p, ModuleSetup& m, QString& error)
{
    for (const QString& v : p.values(QStringLiteral("sensor"))) {
        const QStringList f = v.split(QLatin1Char(':'));
        const std::optional<double> r25 = f.size() == 3 ? numberIn(f[1], 1.0, 1e7) : std::nullopt;
        const std::optional<double> b = f.size() == 3 ? numberIn(f[2], 1.0, 100000.0) : std::nullopt;
        if (!r25 || !b || (f[0] != QLatin1String("1") && f[0] != QLatin1String("2"))) {
            error = QStringLiteral("--sensor takes CH:R25:B, e.g. 1:10500:3900, not \"%1\"").arg(v);
            return false;
        }
        m.sensors[f[0] == QLatin1String("1") ? 0 : 1] = SensorSetup{*r25, *b};
    }
    return true;
}

bool takeNumber(const QCommandLineParser& p, const char* name, double min, double max, double& target,
                QString& error)
{
    const QString key = QLatin1String(name);
    if (!p.isSet(key))
        return true;
    const std::optional<double> v = numberIn(p.value(key), min, max);
    if (!v) {
        error = QStringLiteral("--%1 takes a number from %2 to %3, not \"%4\"")
                    .arg(key)
                    .arg(min)
                    .arg(max)
                    .arg(p.value(key));
        return false;
    }
    target = *v;
    return true;
}

bool takeSensorModel(const QCommandLineParser& p, ModuleSetup& m, QString& error)
{
    double noise = 0.0;
    const bool ok = takeSensors(p, m, error) && takeNumber(p, "nominal-r25", 1.0, 1e7, m.nominalR25, error) &&
                    takeNumber(p, "noise", 0.0, 50.0, noise, error) &&
                    takeInteger(p, "seed", 0, 0xFFFFFFFFLL, m.seed, error);
    m.noise = {noise, noise};
    return ok;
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

bool takeListen(const QCommandLineParser& p, const char* key, std::optional<ListenAddress>& target,
                QString& error)
{
    if (!p.isSet(QLatin1String(key)))
        return true;
    target = parseListenAddress(p.value(QLatin1String(key)));
    if (!target)
        error = QStringLiteral("--%1 takes [HOST:]PORT, HOST an IPv4 address or localhost, PORT 0..65535, "
                               "not \"%2\"")
                    .arg(QLatin1String(key), p.value(QLatin1String(key)));
    return target.has_value();
}

bool takeNetwork(const QCommandLineParser& p, SimOptions& o, QString& error)
{
    if (!takeListen(p, "tcp-listen", o.tcpListen, error) ||
        !takeListen(p, "rtu-tcp-listen", o.rtuTcpListen, error))
        return false;
    if (o.network() && (p.isSet(QStringLiteral("com")) || p.isSet(QStringLiteral("link")) || o.flood)) {
        error =
            QStringLiteral("--tcp-listen and --rtu-tcp-listen take the place of the port: no --com, --link "
                           "or --flood with them");
        return false;
    }
    return true;
}

bool takeAll(const QCommandLineParser& p, SimOptions& o, QString& error)
{
    qint64 delayMs = o.replyDelay.count();
    const bool ok = takePort(p, o, error) && takeStations(p, o, error) &&
                    takeSensorModel(p, o.module, error) && takeLine(p, o.module.line, error) &&
                    takeFaults(p, o.module.sensorFault, error) &&
                    takeInteger(p, "delay-ms", 0, 60000, delayMs, error) &&
                    takeCelsius(p, "ch1", o.module.channelCelsius[0], error) &&
                    takeCelsius(p, "ch2", o.module.channelCelsius[1], error) &&
                    takeInteger(p, "id", 0, 0xFFFF, o.module.hardwareId, error) && takeFlood(p, o, error) &&
                    takeNetwork(p, o, error);
    o.replyDelay = std::chrono::milliseconds(delayMs);
    o.module.drift = !p.isSet(QStringLiteral("no-drift"));
    o.logFile = p.value(QStringLiteral("log"));
    o.controlFifo = p.value(QStringLiteral("control"));
    o.muted = p.isSet(QStringLiteral("mute"));
    return ok;
}

} // namespace

std::optional<ListenAddress> parseListenAddress(const QString& text)
{
    ListenAddress a;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? QString() : text.left(colon).trimmed();
    bool ok = false;
    const uint port = text.mid(colon + 1).trimmed().toUInt(&ok, 10);
    if (!ok || port > 65535)
        return std::nullopt;
    a.port = quint16(port);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || (colon >= 0 && host.isEmpty()))
        return a;
    if (colon < 0)
        return a;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    for (const QString& part : parts) {
        const uint n = part.toUInt(&ok, 10);
        if (!ok || n > 255)
            return std::nullopt;
    }
    a.host = host;
    return a;
}

SimOptionsResult parseSimOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    SimOptionsResult result;
    if (!parser.parse(arguments)) {
        result.message = parser.errorText();
        return result;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        result.status = SimOptionsResult::Status::Help;
        result.message = parser.helpText() + QLatin1String(kNotes) + ControlInterpreter::summary();
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.status = SimOptionsResult::Status::Version;
        result.message = QStringLiteral("kt70sim %1\n").arg(QStringLiteral(KT70_VERSION));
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
