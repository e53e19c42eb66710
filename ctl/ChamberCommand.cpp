/*
 * Turns the chamber options into a ChamberSetup, drives a ChamberRun in a local event loop until
 * it finishes, then prints the verdicts, keeps the history and picks the exit code. The take
 * helpers return false after a message is printed, so run() has just the usage code to return.
 * Checks go from cheap to costly: options, line settings, interval, and after those the port is
 * opened. What depends on a scan is checked later, in a signal handler. The handlers capture
 * run()'s locals by reference, so they must not outlive that call.
 */
#include "ctl/ChamberCommand.h"

#include "chamber/ChamberHistory.h"
#include "history/HistoryStore.h"

#include "chamber/ChamberRun.h"
#include "chamber/StationList.h"
#include "ctl/Console.h"
#include "ctl/Interval.h"
#include "ctl/Session.h"
#include "ctl/StopRequest.h"
#include "ctl/TextTable.h"
#include "device/RegisterMap.h"

#include <QEventLoop>

namespace {

// The same constants declare the options in options() and look them up in the take helpers, so the
// two cannot drift apart.
const QString kStations = QStringLiteral("stations");
const QString kScan = QStringLiteral("scan");
const QString kInterval = QStringLiteral("interval");
const QString kCount = QStringLiteral("count");
const QString kDuration = QStringLiteral("duration");
const QString kReference = QStringLiteral("reference");
const QString kReferenceStation = QStringLiteral("reference-station");
const QString kBand = QStringLiteral("band");
const QString kHold = QStringLiteral("hold");
const QString kCsv = QStringLiteral("csv");
const QString kCriteria = QStringLiteral("criteria");

// Returns false so that a caller can give the reason and give up in one return statement.
bool fail(const QString& message)
{
    Console::message(message);
    return false;
}

// An absent option is a success that leaves out as it was, so the setup's own default stands. A
// value that does not parse leaves it untouched too.
bool takeTime(const Invocation& inv, const QString& option, std::chrono::milliseconds& out)
{
    if (!inv.isSet(option))
        return true;
    const std::optional<std::chrono::milliseconds> t = parseInterval(inv.value(option));
    if (!t)
        return fail(QStringLiteral("--%1 takes a time such as 500ms, 5s or 2min, not \"%2\"")
                        .arg(option, inv.value(option)));
    out = *t;
    return true;
}

bool takeNumber(const Invocation& inv, const QString& option, double& out)
{
    if (!inv.isSet(option))
        return true;
    bool ok = false;
    out = inv.value(option).toDouble(&ok);
    return ok || fail(QStringLiteral("--%1 takes a number, not \"%2\"").arg(option, inv.value(option)));
}

bool takeStations(const Invocation& inv, ChamberSetup& setup)
{
    // Equal flags mean both options were given or neither was, so one comparison refuses both
    // cases.
    if (inv.isSet(kScan) == inv.isSet(kStations))
        return fail(QStringLiteral("name the stations with --stations 1,2,5-8 or find them with --scan"));
    if (inv.isSet(kScan)) {
        // The station list stays empty here. Which modules there are is known once the scan is
        // done, and run() puts off its interval check until then.
        setup.scan = ChamberSetup::ScanRange{};
        return true;
    }
    const std::optional<QVector<int>> stations = ChamberCommand::parseStations(inv.value(kStations));
    if (!stations)
        return fail(QStringLiteral("--stations takes stations 1-247 such as 1,2,5-8, not \"%1\"")
                        .arg(inv.value(kStations)));
    setup.stations = *stations;
    return true;
}

bool takeReference(const Invocation& inv, ChamberSetup& setup)
{
    // Giving neither is fine: takeNumber at the end then leaves the default reference temperature
    // in place.
    if (inv.isSet(kReference) && inv.isSet(kReferenceStation))
        return fail(QStringLiteral("give either --reference or --reference-station"));
    if (inv.isSet(kReferenceStation)) {
        bool ok = false;
        const int st = inv.value(kReferenceStation).toInt(&ok);
        if (!ok || st < 1 || st > 247)
            return fail(QStringLiteral("--reference-station takes a station 1-247, not \"%1\"")
                            .arg(inv.value(kReferenceStation)));
        setup.reference.station = st;
        return true;
    }
    return takeNumber(inv, kReference, setup.reference.value);
}

bool takeSetup(const Invocation& inv, ChamberSetup& setup)
{
    // The chain stops at the first option that is refused, so one run reports one mistake.
    if (!takeStations(inv, setup) || !takeReference(inv, setup) ||
        !takeTime(inv, kInterval, setup.interval) || !takeTime(inv, kHold, setup.stepHold) ||
        !takeNumber(inv, kBand, setup.stepBand))
        return false;
    if (inv.isSet(kDuration)) {
        // Parsed into a local first, so the setup gets a duration only when the option was given
        // and is good.
        std::chrono::milliseconds d{0};
        if (!takeTime(inv, kDuration, d))
            return false;
        setup.duration = d;
    }
    if (inv.isSet(kCount)) {
        bool ok = false;
        // toInt refuses fractions and values beyond int as well as words, so "2.5" ends in the
        // same message as "0".
        const int n = inv.value(kCount).toInt(&ok);
        if (!ok || n < 1)
            return fail(QStringLiteral("--count takes a whole number of cycles from 1, not \"%1\"")
                            .arg(inv.value(kCount)));
        setup.cycles = n;
    }
    if (inv.isSet(kCriteria)) {
        QString error;
        const std::optional<ChamberCriteria> c = ChamberCriteria::fromFile(inv.value(kCriteria), &error);
        if (!c)
            return fail(error);
        setup.criteria = *c;
    }
    setup.csvPath = inv.value(kCsv);
    setup.tool = QStringLiteral("kt70ctl");
    // Comes last because it judges the setup as a whole. The line settings and the turnaround are
    // not in it yet: run() adds them afterwards, and intervalRefusal deals with what depends on
    // them.
    if (const std::optional<QString> refusal = ChamberRun::setupRefusal(setup))
        return fail(*refusal);
    return true;
}

QString verdictWord(ChamberModule::Verdict v)
{
    // Running shares the word with Fail, so a module reads PASS on an explicit Pass and in no
    // other case. There is no default label, which lets a compiler that checks switches point out
    // a new verdict.
    switch (v) {
    case ChamberModule::Verdict::Pass:
        return QStringLiteral("PASS");
    case ChamberModule::Verdict::NotJudged:
        return QStringLiteral("NOT JUDGED");
    case ChamberModule::Verdict::Fail:
    case ChamberModule::Verdict::Running:
        break;
    }
    return QStringLiteral("FAIL");
}

// The first failure, or why a module that did not fail was not judged.
QString verdictDetail(const ChamberRun& run, const ChamberModule& m)
{
    if (const std::optional<ChamberFailure> f = m.firstFailure())
        return describe(*f);
    if (m.verdict() == ChamberModule::Verdict::NotJudged)
        return ChamberRun::describe(run.notJudgedReason(), run.setup());
    return QStringLiteral("-");
}

void printVerdicts(const ChamberRun& run)
{
    TextTable table({QStringLiteral("STATION"), QStringLiteral("ID"), QStringLiteral("VERDICT"),
                     QStringLiteral("FIRST FAILED")});
    for (const ChamberModule& m : run.modules())
        table.addRow({QString::number(m.station()), m.id() ? moduleIdShown(*m.id()) : QStringLiteral("-"),
                      verdictWord(m.verdict()), verdictDetail(run, m)});
    Console::out(table.text());
}

void printStep(const ChamberRun& run)
{
    // Needs at least one step, since back() on an empty list is undefined. The one caller is the
    // stepsChanged handler.
    const ChamberStep& s = run.steps().back();
    // The division makes seconds of the count, despite the variable's name: 90500 is printed as
    // "90.5 s". A step that is still open is timed by its start.
    const double ms = double((s.end() ? *s.end() : s.start()).count()) / 1000.0;
    // A step gets a short line while it is open and a full one once it has an end. The reference
    // mean and the spreads are left for the second.
    if (!s.end()) {
        Console::line(QStringLiteral("step %1 from %2 s").arg(s.number()).arg(ms, 0, 'f', 1));
        return;
    }
    QString line = QStringLiteral("step %1 ended at %2 s, reference %3 °C")
                       .arg(s.number())
                       .arg(ms, 0, 'f', 1)
                       .arg(s.reference().mean().value_or(0.0), 0, 'f', 2);
    // The index c means the same column in the setup's list and in the step's spreads. A column
    // without a spread is left out of the line rather than shown as zero.
    for (std::size_t c = 0; c < run.setup().columns.size(); ++c) {
        if (const std::optional<double> spread = s.spread(c))
            line += QStringLiteral(", %1 spread %2 °C")
                        .arg(run.setup().columns[c].name())
                        .arg(*spread, 0, 'f', 2);
    }
    Console::line(line);
}

} // namespace

// The defaults quoted in these texts are not set here. An absent option leaves whatever
// ChamberSetup starts with, so a changed default has to be changed in both places.
QList<QCommandLineOption> ChamberCommand::options()
{
    return {
        {kStations, QStringLiteral("Stations to poll, e.g. 1,2,5-8."), QStringLiteral("list")},
        {kScan, QStringLiteral("Scan stations 1-247 and poll those that answer.")},
        {kInterval, QStringLiteral("One cycle over every station: 500ms, 5s (default 5s)."),
         QStringLiteral("time")},
        {kCount, QStringLiteral("Stop after n cycles."), QStringLiteral("n")},
        {kDuration, QStringLiteral("Stop after this long: 30min, 8h."), QStringLiteral("time")},
        {kReference, QStringLiteral("The chamber's temperature, °C (default 25)."), QStringLiteral("T")},
        {kReferenceStation, QStringLiteral("Take the reference from this station's ch1."),
         QStringLiteral("n")},
        {kBand, QStringLiteral("A step: the reference within B °C (default 0.2) ..."), QStringLiteral("B")},
        {kHold, QStringLiteral("... for this long (default 2min)."), QStringLiteral("time")},
        {kCsv, QStringLiteral("Append every poll of every module to <file>."), QStringLiteral("file")},
        {kCriteria, QStringLiteral("JSON: step_error, max_misses, max_faults, max_std_dev."),
         QStringLiteral("file")},
    };
}

std::optional<QVector<int>> ChamberCommand::parseStations(const QString& text)
{
    return parseStationList(text);
}

// Pass, NotJudged and Fail together give ModuleFailed, while Pass and NotJudged give NotJudged.
// With no modules both searches come back false and the result is Success.
ExitCode ChamberCommand::exitCodeFor(const std::vector<ChamberModule>& modules)
{
    const auto any = [&](ChamberModule::Verdict v) {
        return std::any_of(modules.begin(), modules.end(),
                           [v](const ChamberModule& m) { return m.verdict() == v; });
    };
    if (any(ChamberModule::Verdict::Fail))
        return ExitCode::ModuleFailed;
    return any(ChamberModule::Verdict::NotJudged) ? ExitCode::NotJudged : ExitCode::Success;
}

ExitCode ChamberCommand::run()
{
    StopRequest stop;
    ChamberSetup setup;
    if (!takeSetup(m_invocation, setup))
        return ExitCode::UsageOrBadValue;
    // Not Session::openFrom: an interval the line cannot carry is refused before the port is opened.
    const std::optional<LineOptions> line = Session::lineOptions(m_invocation);
    if (!line)
        return ExitCode::UsageOrBadValue;
    // Both must be in the setup before the ChamberRun is built from it, because whether the
    // interval is long enough depends on the line.
    setup.line = line->settings;
    setup.turnaround = line->turnaround;
    Session session(*line);
    ChamberRun run(session.engine(), session.clock(), setup);
    // With a scan the number of stations is still unknown, so the same check waits for
    // modulesKnown below.
    if (!setup.scan) {
        if (const std::optional<QString> refusal = run.intervalRefusal(int(setup.stations.size()))) {
            Console::message(*refusal);
            return ExitCode::UsageOrBadValue;
        }
    }
    if (const ExitCode opened = session.open(); opened != ExitCode::Success)
        return opened;

    QEventLoop events;
    // What a scan found can still be refused: the line too slow for them, the reference not among them.
    bool refused = false;
    // All connections are made before start(), so a signal emitted from inside it is not missed.
    // Named stations have passed the interval check already, hence the early return.
    QObject::connect(&run, &ChamberRun::modulesKnown, [&] {
        if (!setup.scan)
            return;
        QStringList found;
        for (const ChamberModule& m : run.modules())
            found << QString::number(m.station());
        Console::line(QStringLiteral("stations found: %1").arg(found.join(u',')));
        std::optional<QString> refusal = run.intervalRefusal(int(run.modules().size()));
        // Looked at only when the interval was accepted, so one reason is given. The list holds
        // decimal text, which is why the number is converted before the search.
        if (const std::optional<int> ref = setup.reference.station;
            !refusal && ref && !found.contains(QString::number(*ref)))
            refusal = QStringLiteral("the reference station %1 did not answer the scan").arg(*ref);
        if (refusal) {
            Console::message(*refusal);
            // A handler cannot return an exit code from run(). It leaves this mark and stops the
            // run, and the code after the event loop turns the mark into a usage error.
            refused = true;
            run.stop();
        }
    });
    // The first cycle shows what the modules take to answer: the capacity is said again with it.
    QObject::connect(&run, &ChamberRun::turnaroundMeasured, [&] {
        const int stations = int(run.modules().size());
        const bool one = stations == 1;
        // The measured value is dereferenced without a test, which relies on the signal coming
        // once there is one. Its count is divided by 1000 to print milliseconds: 12340 becomes
        // "12.3 ms".
        Console::line(QStringLiteral("first cycle: %1 up to %2 ms to answer; %3 %4 ms a cycle at the least")
                          .arg(one ? QStringLiteral("the module took") : QStringLiteral("the modules took"))
                          .arg(double(run.measuredTurnaround()->count()) / 1000.0, 0, 'f', 1)
                          .arg(one ? QStringLiteral("1 station needs")
                                   : QStringLiteral("%1 stations need").arg(stations))
                          .arg(run.shortestInterval(stations).count()));
        // The run goes on, its cycles back to back: what the first cycle showed includes this process's
        // own delays, and a long run is not stopped over them.
        if (const std::optional<QString> refusal = run.intervalRefusal(stations))
            Console::message(*refusal + QStringLiteral("; the cycles follow one another back to back"));
    });
    QObject::connect(&run, &ChamberRun::stepsChanged, [&] { printStep(run); });
    // Queued, so the loop is left after the run has returned from its own emit, not in the middle
    // of it.
    QObject::connect(&run, &ChamberRun::finished, &events, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(&stop, &StopRequest::requested, &run, &ChamberRun::stop);
    run.start();
    // start() can finish the run at once. A quit posted before exec() should not be what ends the
    // wait, so the loop is entered only while there is something to wait for.
    if (run.phase() != ChamberRun::Phase::Finished)
        events.exec();
    if (refused)
        return ExitCode::UsageOrBadValue;
    // A failure before any module was known leaves nothing to tabulate and ends here. A later one
    // still gets its verdicts printed and its history kept, since the polls up to then count.
    if (!run.failure().isEmpty()) {
        Console::message(QStringLiteral("%1: %2").arg(session.lineText(), run.failure()));
        if (run.modules().empty())
            return ExitCode::NoReply;
    }
    printVerdicts(run);
    // Trouble with the history is reported but does not change the exit code.
    if (const QString problem = ChamberHistory::keep(run, HistoryStore::defaultPath()); !problem.isEmpty())
        Console::message(QStringLiteral("history: %1").arg(problem));
    // The run's own failure outranks the verdicts: even if each module passed so far, the exit
    // code tells of the broken run.
    if (!run.failure().isEmpty())
        return ExitCode::PortUnavailable;
    return exitCodeFor(run.modules());
}
