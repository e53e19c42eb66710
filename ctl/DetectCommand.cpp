/*
 * Looks for modules on several serial ports at the same time. run() settles the ports and rates,
 * then creates one PortSweep per port and connects its signals before the first one starts. The
 * sweeps share a single event loop, which quits when the count of running sweeps falls to zero.
 * Afterwards the results are read from the sweeps: ports that did not open are reported, the
 * modules found are printed, and the exit code follows from both. A gateway's address leaves this
 * path early and is scanned for stations.
 */
#include "ctl/DetectCommand.h"

#include "ctl/Console.h"
#include "ctl/LineOptions.h"
#include "ctl/OpenFailure.h"
#include "ctl/PortSweep.h"
#include "ctl/ProgressLine.h"
#include "ctl/ScanCommand.h"
#include "ctl/Session.h"
#include "ctl/TextTable.h"
#include "ctl/TrafficRecorder.h"

#include "device/RegisterMap.h"
#include "trafficlog/TrafficLog.h"

#include "base/QtClock.h"
#include "serial/ComPortMap.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kPorts = QStringLiteral("ports");
const QString kJson = QStringLiteral("json");
const QString kAll = QStringLiteral("all");
// The message in run() and the help text of --ports spell out COM1-COM16, so they have to change
// with this number. A port above it is swept only when --ports names it.
constexpr int kLastUsbCom = 16;

QString progressText(const std::vector<std::unique_ptr<PortSweep>>& sweeps)
{
    std::vector<ProgressLine::Port> ports;
    int found = 0;
    for (const auto& s : sweeps) {
        ports.push_back({s->port(), s->rateTrying(), s->ratesTried(), s->rateCount(), s->isDone()});
        found += s->found().has_value();
    }
    return ProgressLine::detectText(ports, found);
}

// With --json an empty result is still written, as an empty array, so that a script can parse the
// output whatever was found; the table is left out when it would have no rows.
void print(const std::vector<std::unique_ptr<PortSweep>>& sweeps, bool json)
{
    QJsonArray list;
    TextTable table({QStringLiteral("PORT"), QStringLiteral("DEVICE"), QStringLiteral("BAUD"),
                     QStringLiteral("STATION"), QStringLiteral("ID")});
    for (const auto& s : sweeps) {
        if (!s->found())
            continue;
        const PortSweep::Found& f = *s->found();
        list.append(QJsonObject{{QStringLiteral("port"), s->port()},
                                {QStringLiteral("device"), s->device()},
                                {QStringLiteral("baud"), f.baud},
                                {QStringLiteral("station"), f.station},
                                {QStringLiteral("id"), int(f.id)}});
        table.addRow({s->port(), s->device(), QString::number(f.baud), QString::number(f.station),
                      moduleIdShown(f.id)});
    }
    if (json)
        Console::out(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
    else if (!list.isEmpty())
        Console::out(table.text());
}

} // namespace

QList<QCommandLineOption> DetectCommand::options()
{
    return {
        {kPorts, QStringLiteral("Ports to sweep: COM1,COM3-COM5,/dev/ttyUSB0 (default COM1-COM16 present)."),
         QStringLiteral("list")},
        {kJson, QStringLiteral("A JSON list of {port, device, baud, station, id}.")},
        {kAll,
         QStringLiteral("Sweep every port and rate; by default detect stops at the first module found.")},
    };
}

std::optional<QStringList> DetectCommand::parsePorts(const QString& text)
{
    // Both "COM3-COM5" and "3-5" match, in either case. Three digits at most keep toInt() from
    // overflowing, and the anchors leave a device path with a dash in it to the single-port branch
    // below.
    static const QRegularExpression range(QStringLiteral("^(?:com)?([0-9]{1,3})-(?:com)?([0-9]{1,3})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList ports;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString p = piece.trimmed();
        const QRegularExpressionMatch m = range.match(p);
        if (m.hasMatch()) {
            const int first = m.captured(1).toInt(), last = m.captured(2).toInt();
            // A backward range such as "5-3" is refused rather than taken as empty; one bad piece
            // rejects the whole list.
            if (first < ComPortMap::kFirstPort || last > ComPortMap::kLastPort || first > last)
                return std::nullopt;
            for (int n = first; n <= last; ++n)
                ports << QStringLiteral("COM%1").arg(n);
            continue;
        }
        const QString port = LineOptions::normalisedPort(p);
        if (port.isEmpty())
            return std::nullopt;
        ports << port;
    }
    // "COM1-COM3,COM2" becomes COM1, COM2, COM3: a second sweep of COM2 would compete with the
    // first for the same port.
    ports.removeDuplicates();
    if (ports.isEmpty())
        return std::nullopt;
    return ports;
}

QStringList DetectCommand::defaultPorts(const ComPortMap& map)
{
    QStringList ports;
    for (int n = ComPortMap::kFirstPort; n <= kLastUsbCom; ++n) {
        if (!map.devicePath(n).isEmpty())
            ports << QStringLiteral("COM%1").arg(n);
    }
    return ports;
}

// The common rates keep their own order; a rate from the register table is added only if it is
// positive and not among them. With 9600 and 19200 as the common ones, a table of 4800, 9600 and
// 115200 would give 9600, 19200, 115200, 4800.
std::vector<int> DetectCommand::moduleRates()
{
    std::vector<int> rates(kCommonModuleRates.begin(), kCommonModuleRates.end());
    std::vector<int> others;
    for (const ListEntry& e : kModuleBaudPositions) {
        const int rate = int(e.value);
        if (rate > 0 && std::find(rates.begin(), rates.end(), rate) == rates.end())
            others.push_back(rate);
    }
    // The slow rates last: the wait that follows the last try is then already partly over.
    std::sort(others.begin(), others.end(), std::greater<>());
    rates.insert(rates.end(), others.begin(), others.end());
    return rates;
}

ExitCode DetectCommand::run()
{
    QString error;
    const std::optional<LineOptions> line =
        LineOptions::parse(*m_invocation.parser, RememberedLine{}, &error);
    if (!line) {
        Console::message(error);
        return ExitCode::UsageOrBadValue;
    }
    if (line->network)
        return scanGateway();
    std::optional<QStringList> ports = defaultPorts(ComPortMap());
    if (m_invocation.isSet(kPorts)) {
        ports = parsePorts(m_invocation.value(kPorts));
        if (!ports) {
            Console::message(
                QStringLiteral("--ports takes COMn, COMn-COMm or device paths separated by commas, "
                               "not \"%1\"")
                    .arg(m_invocation.value(kPorts)));
            return ExitCode::UsageOrBadValue;
        }
    }
    // parsePorts() never returns an empty list, so only the default ports can be empty here, which
    // is why the message names their range.
    if (ports->isEmpty()) {
        Console::message(QStringLiteral("no ports to sweep: COM1-COM16 have no device"));
        return ExitCode::PortUnavailable;
    }
    const std::vector<int> rates = line->baudGiven ? std::vector<int>{line->settings.baud} : moduleRates();

    EngineOptions engine = line->engineOptions();
    // Silence is the usual answer at a wrong rate, so repeating each request would only multiply
    // the time a sweep takes.
    engine.retries = 0;
    const bool all = m_invocation.isSet(kAll);
    QtClock clock;
    QEventLoop events;
    std::vector<std::unique_ptr<PortSweep>> sweeps;
    ProgressLine progress;
    const auto showProgress = [&] { progress.show(progressText(sweeps)); };
    int running = 0;
    for (const QString& port : *ports) {
        PortSettings base = line->settings;
        base.port = port;
        sweeps.push_back(std::make_unique<PortSweep>(clock, base, rates, engine));
        // Captured by value below: this variable ends with each turn of the loop, while the
        // connected lambdas run later.
        PortSweep* sweep = sweeps.back().get();
        QObject::connect(sweep, &PortSweep::trying, &events, showProgress);
        QObject::connect(sweep, &PortSweep::finished, &events, [&] {
            showProgress();
            if (--running == 0)
                events.quit();
        });
        // The first module found and identified ends the others' sweeps.
        QObject::connect(sweep, &PortSweep::identified, &events, [&, sweep] {
            if (all)
                return;
            for (const auto& other : sweeps) {
                if (other.get() != sweep)
                    other->stop();
            }
        });
        ++running;
    }
    std::unique_ptr<TrafficLog> log;
    // Declared after the sweeps and the log they are built on, so the recorders are destroyed
    // before either.
    std::vector<std::unique_ptr<TrafficRecorder>> recorders;
    if (!line->logFile.isEmpty()) {
        log = TrafficRecorder::openFileLog(clock, line->logFile);
        for (const auto& s : sweeps)
            recorders.push_back(std::make_unique<TrafficRecorder>(s->engine(), s->line(), *log, s->device()));
    }
    // Started only after all are connected and counted. If one finished at once inside the loop
    // above, running could fall to 0 while later sweeps were still to be created.
    for (const auto& s : sweeps)
        s->start();
    // Sweeps may all have finished within start(). Their quit() then came before exec() and would
    // have no effect on it, so entering the loop would wait for ever.
    if (running > 0)
        events.exec();
    progress.end();

    int found = 0, unopened = 0;
    for (const auto& s : sweeps) {
        found += s->found().has_value();
        if (!s->openOutcome().ok()) {
            ++unopened;
            OpenFailure::report(s->port(), s->port(), s->device(), s->openOutcome());
        }
    }
    print(sweeps, m_invocation.isSet(kJson));
    // One module found is a success even if other ports did not open. PortUnavailable needs every
    // port to have failed: with one of three unopened and two silent, the result is NoReply.
    if (found > 0)
        return ExitCode::Success;
    if (unopened == int(sweeps.size()))
        return ExitCode::PortUnavailable;
    Console::message(QStringLiteral("no module answered on %1 at any of %2 rates")
                         .arg(ports->join(QLatin1Char(',')))
                         .arg(rates.size()));
    return ExitCode::NoReply;
}

// Behind a gateway the rate is the gateway's: only the stations are to be found.
ExitCode DetectCommand::scanGateway()
{
    const Session::Opened opened = Session::openFrom(m_invocation);
    if (!opened.session)
        return opened.exit;
    return ScanCommand::scanStations(*opened.session, ScanCommand::Range{}, m_invocation.isSet(kJson));
}
