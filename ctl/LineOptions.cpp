#include "ctl/LineOptions.h"

#include "ctl/Interval.h"

#include <algorithm>

namespace {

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
constexpr int kMaxTurnaroundMs = 10'000;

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
    if (const std::optional<int> ms = wholeNumber(text, 1, 600'000))
        return std::chrono::milliseconds(*ms);
    return parseInterval(text);
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool takePort(const QCommandLineParser& p, LineOptions& o, QString* error)
{
    if (!p.isSet(kPort))
        return true;
    o.settings.port = LineOptions::normalisedPort(p.value(kPort));
    o.portGiven = true;
    return !o.settings.port.isEmpty() ||
           fail(error, QStringLiteral("--port takes COMn or a device path, not \"%1\"").arg(p.value(kPort)));
}

bool takeNumbers(const QCommandLineParser& p, LineOptions& o, QString* error)
{
    if (p.isSet(kBaud)) {
        const std::optional<int> baud = wholeNumber(p.value(kBaud), 1, kMaxBaud);
        if (!baud)
            return fail(error,
                        QStringLiteral("--baud takes a rate in bit/s, not \"%1\"").arg(p.value(kBaud)));
        o.settings.baud = *baud;
        o.baudGiven = true;
    }
    if (p.isSet(kAddress)) {
        const std::optional<int> station = wholeNumber(p.value(kAddress), 0, kMaxStation);
        if (!station)
            return fail(error, QStringLiteral("--address takes a station from 0 to %1, not \"%2\"")
                                   .arg(kMaxStation)
                                   .arg(p.value(kAddress)));
        o.settings.station = quint8(*station);
    }
    if (p.isSet(kTimeout)) {
        o.timeout = timeoutFrom(p.value(kTimeout));
        if (!o.timeout)
            return fail(error, QStringLiteral("--timeout takes milliseconds or an interval such as 50ms, not "
                                              "\"%1\"")
                                   .arg(p.value(kTimeout)));
    }
    if (p.isSet(kTurnaround)) {
        const std::optional<std::chrono::milliseconds> t = timeoutFrom(p.value(kTurnaround));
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

QList<QCommandLineOption> LineOptions::options()
{
    return {
        {kPort, QStringLiteral("COMn or a device (default: the window's last port)."),
         QStringLiteral("port")},
        {kBaud, QStringLiteral("Bit/s (default: the window's last rate, else 9600)."),
         QStringLiteral("rate")},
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
    QStringView word = QStringView(text).trimmed();
    if (word.startsWith(QLatin1String("com"), Qt::CaseInsensitive))
        word = word.mid(3);
    const bool number = !word.isEmpty() && word.size() <= 3 &&
                        std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (number) {
        const int n = word.toInt();
        return n >= 1 ? QStringLiteral("COM%1").arg(n) : QString();
    }
    return text.contains(QLatin1Char('/')) ? text : QString();
}

std::optional<LineOptions> LineOptions::parse(const QCommandLineParser& parser,
                                              const RememberedLine& remembered, QString* error)
{
    LineOptions o;
    if (remembered.com)
        o.settings.port = QStringLiteral("COM%1").arg(*remembered.com);
    if (remembered.baud)
        o.settings.baud = *remembered.baud;
    if (!takePort(parser, o, error) || !takeNumbers(parser, o, error) || !takeFraming(parser, o, error))
        return std::nullopt;
    if (parser.isSet(kLog)) {
        o.logFile = parser.value(kLog);
        if (o.logFile.isEmpty()) {
            fail(error, QStringLiteral("--log takes a file name"));
            return std::nullopt;
        }
    }
    return o;
}
