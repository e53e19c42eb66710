/*
 * Turns the command line's port and timing options into one LineOptions value. parse starts from
 * the remembered port and rate, lets the given options overwrite them, and stops at the first bad
 * value with its reason in error. The port is taken first, because a gateway address rules out the
 * rate, parity and stop bit options that the later steps would read. The helpers share a
 * convention: an option that is not set succeeds and leaves its field alone.
 */
#include "ctl/LineOptions.h"

#include "ctl/Interval.h"

#include "device/NetworkAddress.h"
#include "device/RegisterMap.h"

#include <algorithm>

namespace {

// The ceiling for --baud even with --any-baud: 5000000 is refused either way.
constexpr int kMaxBaud = 4'000'000;
constexpr int kMaxStation = 247;

const QString kPort = QStringLiteral("port");
const QString kBaud = QStringLiteral("baud");
const QString kParity = QStringLiteral("parity");
const QString kStop = QStringLiteral("stop");
const QString kAddress = QStringLiteral("address");
const QString kTimeout = QStringLiteral("timeout");
const QString kTurnaround = QStringLiteral("turnaround");
const QString kLog = QStringLiteral("log");
const QString kAnyBaud = QStringLiteral("any-baud");
// The help text asks for four turnarounds of quiet after a missed reply if that is the longer
// wait, so this limit already means 40 s.
constexpr int kMaxTurnaroundMs = 10'000;

// Both bounds are inclusive. Base 10 is fixed, so "0x10" is refused, and so is a number too large
// for int, which toInt reports through ok.
std::optional<int> wholeNumber(const QString& text, int min, int max)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

// A plain number is milliseconds; "50ms", "1s" read as intervals do.
std::optional<std::chrono::milliseconds> timeoutFrom(const QString& text)
{
    // Text with a unit, such as "50ms", fails as a plain number and falls through to
    // parseInterval. So does a plain 0 or 700000, which parseInterval then refuses for want of a
    // unit.
    if (const std::optional<int> ms = wholeNumber(text, 1, 600'000))
        return std::chrono::milliseconds(*ms);
    return parseInterval(text);
}

// Returns false in every case, so that a bool helper can report and leave in one statement. error
// may be null when the caller does not want the reason.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A gateway's address: its serial side is the gateway's, so the settings say no rate of their own.
bool takeNetworkPort(const QString& text, LineOptions& o, QString* error)
{
    QString why;
    const std::optional<NetworkAddress> address = NetworkAddress::parse(text, &why);
    if (!address)
        return fail(error, QStringLiteral("--port: ") + why);
    o.network = *address;
    // The port holds the parsed address written back as text, not the words as typed.
    o.settings.port = address->text();
    // Overwrites a remembered rate that parse may have put here. It stays 0, since
    // refuseSerialOptions turns down --baud before takeNumbers could set it.
    o.settings.baud = 0;
    return true;
}

bool takePort(const QCommandLineParser& p, LineOptions& o, QString* error)
{
    // Without --port the remembered port stands. It may be empty, which is not an error at this
    // point.
    if (!p.isSet(kPort))
        return true;
    o.portGiven = true;
    // The network test comes first because a gateway address contains slashes, and normalisedPort
    // would pass it on as a device path.
    if (NetworkAddress::isNetwork(p.value(kPort)))
        return takeNetworkPort(p.value(kPort), o, error);
    o.settings.port = LineOptions::normalisedPort(p.value(kPort));
    return !o.settings.port.isEmpty() ||
           fail(error,
                QStringLiteral("--port takes COMn, a device path or a gateway address (%1), not \"%2\"")
                    .arg(NetworkAddress::acceptedForms(), p.value(kPort)));
}

// Call this after takePort has found a gateway. --address is not in the list: the station still
// has to be named behind a gateway.
bool refuseSerialOptions(const QCommandLineParser& p, QString* error)
{
    for (const QString& name : {kBaud, kParity, kStop}) {
        if (p.isSet(name))
            return fail(error, QStringLiteral("--%1 does not apply to a network port: the gateway owns the "
                                              "serial side")
                                   .arg(name));
    }
    return true;
}

QString listedRatesText()
{
    QStringList rates;
    for (int rate : LineOptions::listedRates())
        rates << QString::number(rate);
    return rates.join(QStringLiteral(", "));
}

bool takeNumbers(const QCommandLineParser& p, LineOptions& o, QString* error)
{
    if (p.isSet(kBaud)) {
        const std::optional<int> baud = wholeNumber(p.value(kBaud), 1, kMaxBaud);
        if (!baud)
            return fail(error,
                        QStringLiteral("--baud takes a rate in bit/s, not \"%1\"").arg(p.value(kBaud)));
        // A typo such as 96000 would otherwise be tried as a rate and end as "no reply".
        if (!p.isSet(kAnyBaud) && !LineOptions::listedRates().contains(*baud))
            return fail(error, QStringLiteral("--baud takes one of %1 (another rate only with --%2), not %3")
                                   .arg(listedRatesText(), kAnyBaud)
                                   .arg(*baud));
        o.settings.baud = *baud;
        o.baudGiven = true;
    }
    if (p.isSet(kAddress)) {
        const std::optional<int> station = wholeNumber(p.value(kAddress), 0, kMaxStation);
        if (!station)
            return fail(error, QStringLiteral("--address takes a station from 0 to %1, not \"%2\"")
                                   .arg(kMaxStation)
                                   .arg(p.value(kAddress)));
        // The cast loses nothing, as wholeNumber has held the station to 0..247.
        o.settings.station = quint8(*station);
    }
    if (p.isSet(kTimeout)) {
        // When the option is absent, timeout stays empty and the engine derives its own from the
        // rate.
        o.timeout = timeoutFrom(p.value(kTimeout));
        if (!o.timeout)
            return fail(error, QStringLiteral("--timeout takes milliseconds or an interval such as 50ms, not "
                                              "\"%1\"")
                                   .arg(p.value(kTimeout)));
    }
    if (p.isSet(kTurnaround)) {
        const std::optional<std::chrono::milliseconds> t = timeoutFrom(p.value(kTurnaround));
        // The limit is applied after the unit is resolved: "15s" becomes 15000 ms and is refused,
        // "300ms" passes. Zero does not get this far, since both forms timeoutFrom reads exclude
        // it.
        if (!t || t->count() > kMaxTurnaroundMs)
            return fail(error,
                        QStringLiteral("--turnaround takes milliseconds up to %1 or an interval such as "
                                       "300ms, not \"%2\"")
                            .arg(kMaxTurnaroundMs)
                            .arg(p.value(kTurnaround)));
        o.turnaround = *t;
    }
    return true;
}

// For a gateway neither option can be set here, as refuseSerialOptions has already run, so the
// settings keep their default framing.
bool takeFraming(const QCommandLineParser& p, LineOptions& o, QString* error)
{
    if (p.isSet(kParity)) {
        const std::optional<PortSettings::Parity> parity = PortSettings::parityFromText(p.value(kParity));
        if (!parity)
            return fail(error,
                        QStringLiteral("--parity takes none, odd or even, not \"%1\"").arg(p.value(kParity)));
        o.settings.parity = *parity;
    }
    if (p.isSet(kStop)) {
        const std::optional<PortSettings::StopBits> stop = PortSettings::stopBitsFromText(p.value(kStop));
        if (!stop)
            return fail(error, QStringLiteral("--stop takes 1 or 2, not \"%1\"").arg(p.value(kStop)));
        o.settings.stopBits = *stop;
    }
    return true;
}

} // namespace

// The names are the constants parse looks up, so an option cannot be declared under one spelling
// and read under another. --any-baud has no value name, which makes it a plain switch. The
// turnaround figures come from ReplyTiming and follow it when it changes.
QList<QCommandLineOption> LineOptions::options()
{
    return {
        {kPort,
         QStringLiteral("COMn, a device, or a gateway: tcp://HOST[:PORT] (Modbus TCP), rtu+tcp://HOST:PORT "
                        "(default: the window's last port)."),
         QStringLiteral("port")},
        {kBaud, QStringLiteral("Bit/s (default: the window's last rate, else 9600)."),
         QStringLiteral("rate")},
        {kAnyBaud, QStringLiteral("Take a --baud rate outside the PC and module rate lists.")},
        {kParity, QStringLiteral("none, odd or even (default none)."), QStringLiteral("parity")},
        {kStop, QStringLiteral("Stop bits, 1 or 2 (default 1)."), QStringLiteral("bits")},
        {kAddress, QStringLiteral("Station address 0..247 (default 1)."), QStringLiteral("station")},
        {kTimeout, QStringLiteral("Reply timeout, 50ms or 1s (default: from the rate and the turnaround)."),
         QStringLiteral("time")},
        {kTurnaround,
         QStringLiteral("Time the module may take to start its reply (default %1 ms). After a missed reply "
                        "the line must be quiet for %2 ms, or four turnarounds if longer, before the same "
                        "station is asked again.")
             .arg(ReplyTiming::kTurnaround.count())
             .arg(ReplyTiming::kSettle.count()),
         QStringLiteral("time")},
        {kLog, QStringLiteral("Append every frame and its outcome to a traffic log."),
         QStringLiteral("file")},
    };
}

QList<int> LineOptions::listedRates()
{
    // Starts from the PC's list and adds the module's rates that it lacks. Positions whose value
    // is not a positive rate are skipped, and the sort at the end puts the merged list in order
    // for the error text.
    QList<int> rates(kPcBaudRates.begin(), kPcBaudRates.end());
    for (const ListEntry& position : kModuleBaudPositions) {
        const int rate = int(position.value);
        if (rate > 0 && !rates.contains(rate))
            rates << rate;
    }
    std::sort(rates.begin(), rates.end());
    return rates;
}

EngineOptions LineOptions::engineOptions() const
{
    EngineOptions o;
    o.turnaround = turnaround;
    o.timeout = timeout;
    return o;
}

// COMn or n (n of one to three digits, "com" in any case), else a device path. Read by hand: a
// regular expression would be compiled and JIT-compiled at every start of kt70ctl for this one word.
QString LineOptions::normalisedPort(const QString& text)
{
    // A view into text, which outlives it here, so cutting off "com" copies nothing and leaves
    // text whole for the path case below.
    QStringView word = QStringView(text).trimmed();
    if (word.startsWith(QLatin1String("com"), Qt::CaseInsensitive))
        word = word.mid(3);
    // The empty check is needed because all_of is true for no characters: a bare "com" would
    // otherwise count as a number. Three digits at most also keep toInt from overflowing.
    const bool number = !word.isEmpty() && word.size() <= 3 &&
                        std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (number) {
        // Going through int drops leading zeros: "com007" gives COM7. "0" gives an empty string,
        // which takePort reports as a bad port.
        const int n = word.toInt();
        return n >= 1 ? QStringLiteral("COM%1").arg(n) : QString();
    }
    // Anything with a slash counts as a device path and is returned as typed; whether the device
    // exists is not checked here.
    return text.contains(QLatin1Char('/')) ? text : QString();
}

std::optional<LineOptions> LineOptions::parse(const QCommandLineParser& parser,
                                              const RememberedLine& remembered, QString* error)
{
    LineOptions o;
    // Remembered values go in before any option is read, so that a given option wins simply by
    // being written later.
    if (remembered.com)
        o.settings.port = QStringLiteral("COM%1").arg(*remembered.com);
    if (remembered.baud)
        o.settings.baud = *remembered.baud;
    if (!takePort(parser, o, error))
        return std::nullopt;
    // Relies on takePort having set network, and must precede takeNumbers, which would put a
    // --baud value over the 0 of a gateway.
    if (o.network && !refuseSerialOptions(parser, error))
        return std::nullopt;
    if (!takeNumbers(parser, o, error) || !takeFraming(parser, o, error))
        return std::nullopt;
    if (parser.isSet(kLog)) {
        o.logFile = parser.value(kLog);
        // An empty logFile means no traffic log, so an empty name has to be refused or the
        // requested log would be silently left out.
        if (o.logFile.isEmpty()) {
            fail(error, QStringLiteral("--log takes a file name"));
            return std::nullopt;
        }
    }
    return o;
}
