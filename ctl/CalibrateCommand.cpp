/*
 * Captures reference points for one temperature channel, computes a B value and an offset from two
 * of them, and writes these to the module. run() turns the options into m_setup, loads the stored
 * points, opens the session and reads the module's ID, then hands over to one action. Points are
 * kept by module ID and channel, so capture has to succeed twice for the same pair before apply
 * has anything to compute. capture and apply each drive a CalibrationRun by signals and wait in a
 * local event loop. After a write, apply passes a record to keep(), which feeds the log, the
 * optional certificate and the history.
 */
#include "ctl/CalibrateCommand.h"

#include "ctl/CertificateModule.h"
#include "ctl/Console.h"
#include "ctl/Interval.h"
#include "ctl/Session.h"

#include "calibrate/CalibrationHistory.h"
#include "calibrate/CalibrationLog.h"
#include "calibrate/CalibrationMath.h"
#include "calibrate/CalibrationRun.h"
#include "calibrate/CalibrationStore.h"
#include "calibrate/CalibrationText.h"
#include "device/RegisterMap.h"
#include "history/HistoryStore.h"

#include <QEventLoop>

#include <cmath>
#include <variant>

namespace {

using CalibrationText::degrees;
using CalibrationText::signedDegrees;

const QString kChannel = QStringLiteral("channel");
const QString kRef = QStringLiteral("ref");
const QString kZeroAt = QStringLiteral("zero-at");
const QString kCheckRef = QStringLiteral("check-ref");
const QString kSamples = QStringLiteral("samples");
const QString kThreshold = QStringLiteral("threshold");
const QString kTimeLimit = QStringLiteral("time-limit");
const QString kInterval = QStringLiteral("interval");
const QString kState = QStringLiteral("state");
const QString kLog = QStringLiteral("calibration-log");
const QString kCertificate = QStringLiteral("certificate");

// run() treats whatever is not capture, apply or show as clear, so a name added here without its
// own branch there would erase points.
const QStringList kActions = {QStringLiteral("capture"), QStringLiteral("apply"), QStringLiteral("show"),
                              QStringLiteral("clear")};

// Returns false so that an option check can report and refuse in one return statement.
bool fail(const QString& message)
{
    Console::message(message);
    return false;
}

// Serves apply, where a refusal means that no register was changed; capture words its own
// refusals, since it keeps points and does not write settings.
ExitCode refuse(CalibrationRefusal refusal)
{
    Console::message(QStringLiteral("refused: %1; nothing written").arg(describe(refusal)));
    return ExitCode::UsageOrBadValue;
}

// For communication failures: the exit code follows the outcome, unlike refusals, which end as
// UsageOrBadValue.
ExitCode failed(const Outcome& outcome, const QString& doing)
{
    Console::message(QStringLiteral("%1: %2").arg(doing, describe(outcome)));
    return exitCodeFor(outcome);
}

// The module's own reading is added only if the point carries one. Resistance is shown to one
// decimal, so 9876.54 appears as 9876.5 Ω.
QString pointText(const CalibrationPoint& p)
{
    QString text = QStringLiteral("%1 at %2 Ω").arg(degrees(p.referenceCelsius)).arg(p.ohms, 0, 'f', 1);
    if (p.moduleCelsius)
        text += QStringLiteral(" (module read %1)").arg(degrees(*p.moduleCelsius));
    return text;
}

std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

QList<QCommandLineOption> CalibrateCommand::options()
{
    return {
        {kChannel, QStringLiteral("Channel 1 or 2 (default 1)."), QStringLiteral("n")},
        {kRef, QStringLiteral("capture: the bath's reference temperature in °C."), QStringLiteral("deg")},
        {kSamples, QStringLiteral("capture: readings in the stability window (default 10)."),
         QStringLiteral("n")},
        {kThreshold, QStringLiteral("capture: stable below this standard deviation in °C (default 0.02)."),
         QStringLiteral("deg")},
        {kTimeLimit,
         QStringLiteral("capture, apply: time allowed to settle, e.g. 90s, 10min (default 10min)."),
         QStringLiteral("time")},
        {kInterval, QStringLiteral("capture, apply: time between readings (default 500ms)."),
         QStringLiteral("time")},
        {kZeroAt, QStringLiteral("apply: where the offset zeroes the error (default: midway)."),
         QStringLiteral("deg")},
        {kCheckRef,
         QStringLiteral("apply: the bath's reference when re-measuring (default: the last point's)."),
         QStringLiteral("deg")},
        {kCertificate, QStringLiteral("apply: also write the calibration certificate to <file> (PDF)."),
         QStringLiteral("file")},
        {kLog, QStringLiteral("apply: the calibration log to append to (default in Documents)."),
         QStringLiteral("file")},
        {kState, QStringLiteral("Folder of the captured points (default: kt70ctl's data folder)."),
         QStringLiteral("dir")},
    };
}

// Checks the options in a fixed order and stops at the first bad one, so one message is printed
// for each run. Values are checked whatever the action is: a bad --samples stops clear too. On
// false, setup may be partly filled and must not be used.
bool CalibrateCommand::takeSetup(Setup& setup) const
{
    const Invocation& in = m_invocation;
    if (in.arguments.size() != 1 || !kActions.contains(in.arguments.first()))
        return fail(QStringLiteral("calibrate takes one of capture, apply, show, clear"));
    setup.action = in.arguments.first();
    // Compared as text, so "01" is refused although it would convert to 1.
    if (in.isSet(kChannel)) {
        const QString c = in.value(kChannel);
        if (c != QLatin1String("1") && c != QLatin1String("2"))
            return fail(QStringLiteral("--channel takes 1 or 2, not \"%1\"").arg(c));
        setup.channel = c.toInt();
    }
    // An absent option counts as fine and leaves the target empty, which later code reads as "use
    // the default". Only a value that is present and unreadable fails.
    const auto degreesOption = [&](const QString& name, std::optional<double>& into) {
        if (!in.isSet(name))
            return true;
        into = number(in.value(name));
        return into ||
               fail(QStringLiteral("--%1 takes degrees Celsius, not \"%2\"").arg(name, in.value(name)));
    };
    if (!degreesOption(kRef, setup.reference) || !degreesOption(kZeroAt, setup.zeroAt) ||
        !degreesOption(kCheckRef, setup.checkReference))
        return false;
    if (setup.action == QLatin1String("capture") && !setup.reference)
        return fail(QStringLiteral("capture needs the bath's reference temperature: --ref DEG"));
    if (in.isSet(kSamples)) {
        bool ok = false;
        setup.samples = in.value(kSamples).toInt(&ok);
        // One reading has no spread, so a standard deviation over it would say nothing about
        // stability; two is the least that can.
        if (!ok || setup.samples < 2)
            return fail(
                QStringLiteral("--samples takes a whole number from 2, not \"%1\"").arg(in.value(kSamples)));
    }
    if (in.isSet(kThreshold)) {
        const std::optional<double> t = number(in.value(kThreshold));
        // Stable means below the threshold, and no standard deviation lies below 0, so a threshold
        // of 0 could never be met.
        if (!t || *t <= 0)
            return fail(
                QStringLiteral("--threshold takes degrees above 0, not \"%1\"").arg(in.value(kThreshold)));
        setup.threshold = *t;
    }
    // Pairs each option name with the address of its field, so both times go through the same
    // parsing and the same message. A field whose option is absent keeps its default from Setup.
    for (const auto& [name, into] :
         {std::pair{kTimeLimit, &setup.timeLimit}, std::pair{kInterval, &setup.interval}}) {
        if (!in.isSet(name))
            continue;
        const std::optional<std::chrono::milliseconds> t = parseInterval(in.value(name));
        if (!t)
            return fail(QStringLiteral("--%1 takes a time such as 500ms, 90s or 10min, not \"%2\"")
                            .arg(name, in.value(name)));
        *into = *t;
    }
    setup.stateFolder = in.isSet(kState) ? in.value(kState) : CalibrationStore::defaultFolder();
    setup.logPath = in.isSet(kLog) ? in.value(kLog) : CalibrationLog::defaultPath();
    // Without the option this is an empty string, which keep() takes to mean that no certificate
    // is wanted.
    setup.certificatePath = in.value(kCertificate);
    return true;
}

// Shared by capture and apply, so a re-measurement settles by the same rule as the points did. It
// has to be called before the run is started.
void CalibrateCommand::configure(CalibrationRun& run) const
{
    run.setChannel(m_setup.channel);
    run.setPollInterval(m_setup.interval);
    run.setStability(m_setup.samples, m_setup.threshold, m_setup.timeLimit);
}

ExitCode CalibrateCommand::run()
{
    if (!takeSetup(m_setup))
        return ExitCode::UsageOrBadValue;
    CalibrationStore store(m_setup.stateFolder);
    QString error;
    // Loaded before the session is opened, so an unreadable store ends the command without using
    // the line.
    if (!store.load(&error)) {
        Console::message(error);
        return ExitCode::UsageOrBadValue;
    }
    const Session::Opened opened = Session::openFrom(m_invocation);
    if (!opened.session)
        return opened.exit;
    Session& session = *opened.session;
    // The points belong to the module that is on the line now.
    const ReadResult id = session.client().identifyBlocking();
    if (!id.outcome.ok())
        return failed(id.outcome, QStringLiteral("identifying the module"));
    const quint16 moduleId = id.find(Param::Id)->raw;

    if (m_setup.action == QLatin1String("capture"))
        return capture(session, store, moduleId);
    if (m_setup.action == QLatin1String("apply"))
        return apply(session, store, moduleId);
    if (m_setup.action == QLatin1String("show"))
        return show(session, store, moduleId);
    // The action was checked against kActions, so clear is the one left. It needs no session
    // beyond the ID already read.
    return clear(store, moduleId);
}

// Polls the channel until a reading is stable, unusable, too late or lost, and keeps a point only
// in the first case. Each handler stores its ending in result and quits the loop; the rest of the
// method then acts on the type it finds there.
ExitCode CalibrateCommand::capture(Session& session, CalibrationStore& store, quint16 moduleId)
{
    CalibrationRun run(session.client(), session.clock());
    configure(run);
    // The empty state holds only until the first ending. The other three types are a captured
    // point, a refusal and a failed read.
    std::variant<std::monostate, CalibrationPoint, CalibrationRefusal, Outcome> result;
    QEventLoop loop;
    const auto end = [&](auto value) {
        result = value;
        loop.quit();
    };
    // The loop is the context object, so the connections end with it and no handler can run on
    // locals that are gone.
    QObject::connect(&run, &CalibrationRun::sampled, &loop, [&](const CalibrationRun::Live& live) {
        // Faults and resistance limits are tested ahead of stability, because a reading can be
        // perfectly steady and still be unusable. Testing stability first could capture such a
        // value as a point.
        if (live.fault)
            return end(CalibrationRefusal::SensorFault);
        if (live.ohms && *live.ohms >= CalibrationMath::kSaturatedOhms)
            return end(CalibrationRefusal::ResistanceSaturated);
        if (live.ohms && *live.ohms <= 0.0)
            return end(CalibrationRefusal::ResistanceZero);
        // Not settled yet: leave the loop running and look again at the next sample.
        if (!live.stable)
            return;
        // Stability does not guarantee a point; the run can still refuse, and the refusal is then
        // reported like the ones above. The reference is set here because takeSetup() demands
        // --ref for capture.
        const auto captured = run.capture(*m_setup.reference);
        if (const auto* p = std::get_if<CalibrationPoint>(&captured))
            return end(*p);
        end(std::get<CalibrationRefusal>(captured));
    });
    QObject::connect(&run, &CalibrationRun::timedOut, &loop, [&] { end(CalibrationRefusal::NotStable); });
    QObject::connect(&run, &CalibrationRun::readFailed, &loop, [&](const Outcome& o) { end(o); });
    run.start();
    loop.exec();
    // Polling is stopped before the result is handled; the figures in run.live() are still read
    // further down for the message.
    run.stop();

    if (const auto* o = std::get_if<Outcome>(&result))
        return failed(*o, QStringLiteral("reading the channel"));
    if (const auto* r = std::get_if<CalibrationRefusal>(&result)) {
        Console::message(QStringLiteral("refused: %1; no point kept").arg(describe(*r)));
        return ExitCode::UsageOrBadValue;
    }
    const CalibrationPoint& point = std::get<CalibrationPoint>(result);
    // The point is added in memory only. Without a successful save() the next kt70ctl process
    // would not find it, so a failed save fails the command.
    store.addPoint(moduleId, m_setup.channel, point);
    QString error;
    if (!store.save(&error)) {
        Console::message(error);
        return ExitCode::UsageOrBadValue;
    }
    // Missed replies do not fail a capture that settled in the end, but they are reported, with
    // separate wording for none, one and several.
    const int misses = run.live().misses;
    const QString missed = misses == 0 ? QString()
                           : misses == 1
                               ? QStringLiteral(" (1 missed reply, read again)")
                               : QStringLiteral(" (%1 missed replies, each read again)").arg(misses);
    // The count is taken after the new point was added, so the first capture for a channel reports
    // 1 point kept.
    Console::line(
        QStringLiteral("channel %1 of module %2: captured %3, σ %4 °C over %5 readings%6; %7 point(s) kept")
            .arg(m_setup.channel)
            .arg(moduleIdShown(moduleId))
            .arg(pointText(point))
            .arg(run.live().stdDev.value_or(0.0), 0, 'f', 3)
            .arg(run.live().count)
            .arg(missed)
            .arg(store.points(moduleId, m_setup.channel).size()));
    return ExitCode::Success;
}

// Computes settings from the last two points, writes them through the run, re-measures and records
// what happened. Whatever can be refused from the points alone is refused before the run is
// created, so nothing has been sent to the module's settings by then.
ExitCode CalibrateCommand::apply(Session& session, CalibrationStore& store, quint16 moduleId)
{
    const auto points = store.lastTwo(moduleId, m_setup.channel);
    if (!points)
        return refuse(CalibrationRefusal::NotEnoughPoints);
    const auto& [p1, p2] = *points;
    CalibrationMath::Options options;
    // Left empty without --zero-at; compute() then picks the temperature, and result.zeroAtCelsius
    // tells which one it used.
    options.zeroAtCelsius = m_setup.zeroAt;
    const CalibrationMath::Outcome computed = CalibrationMath::compute(p1, p2, options);
    if (!computed.result)
        return refuse(computed.refusal);
    const CalibrationMath::Result& result = *computed.result;
    Console::line(QStringLiteral("channel %1 of module %2: from %3 and %4, B %5 (%6 exact), offset %7; "
                                 "the offset zeroes the error at %8")
                      .arg(m_setup.channel)
                      .arg(moduleIdShown(moduleId))
                      .arg(pointText(p1), pointText(p2))
                      .arg(result.settings.bValue)
                      .arg(result.exactB, 0, 'f', 1)
                      .arg(degrees(result.settings.offsetCelsius(), 1), degrees(result.zeroAtCelsius)));

    CalibrationRun run(session.client(), session.clock());
    configure(run);
    // Each handler fills its own variable before it quits the loop, so once exec() returns without
    // a report, lost holds the reason.
    std::optional<CalibrationRun::ApplyReport> report;
    std::optional<Outcome> lost;
    QEventLoop loop;
    QObject::connect(&run, &CalibrationRun::applied, &loop, [&](const CalibrationRun::ApplyReport& r) {
        report = r;
        loop.quit();
    });
    QObject::connect(&run, &CalibrationRun::readFailed, &loop, [&](const Outcome& o) {
        lost = o;
        loop.quit();
    });
    // Unless told otherwise, the check assumes that the bath still stands at the temperature of
    // the last point. If it has been moved, --check-ref must give the new one, or the residual is
    // measured against the wrong value.
    const double checkReference = m_setup.checkReference.value_or(p2.referenceCelsius);
    // The ID travels with the settings so that a module swapped since it was identified shows up
    // as ModuleChanged.
    run.apply(result.settings, moduleId, checkReference);
    loop.exec();
    run.stop();

    if (!report)
        return failed(*lost, QStringLiteral("written, but re-measuring failed"));
    // Tested ahead of the outcome, so a swapped module is reported as a refusal and not as a
    // failed write.
    if (report->refusal == CalibrationRefusal::ModuleChanged)
        return refuse(report->refusal);
    if (!report->outcome.ok())
        return failed(report->outcome,
                      QStringLiteral("writing %1").arg(CalibrationText::settings(result.settings)));
    Console::line(
        QStringLiteral("written and read back: %1 (was %2)")
            .arg(CalibrationText::settings(report->after), CalibrationText::settings(report->before)));
    // A missing residual means that the re-measurement did not settle. The module's check reading
    // is used only together with it.
    if (report->residualCelsius)
        Console::line(QStringLiteral("re-measured at %1: the module reads %2, residual %3")
                          .arg(degrees(checkReference), degrees(*report->checkCelsius),
                               signedDegrees(*report->residualCelsius)));

    // Built even without a residual, because the settings in the module have changed by now and
    // the log must show it. before and after come from the run's report, not from the computed
    // values.
    CalibrationRecord record;
    record.time = QDateTime::currentDateTime();
    record.moduleId = moduleId;
    record.channel = m_setup.channel;
    record.point1 = p1;
    record.point2 = p2;
    record.before = report->before;
    record.after = report->after;
    record.zeroAtCelsius = result.zeroAtCelsius;
    record.checkReferenceCelsius = checkReference;
    record.residualCelsius = report->residualCelsius;
    if (const ExitCode kept = keep(record); kept != ExitCode::Success)
        return kept;
    // Reported last, after the record is kept: the write stands, yet the exit code is not Success,
    // so a script can tell an unconfirmed calibration from a confirmed one.
    if (!report->residualCelsius) {
        Console::message(QStringLiteral("written, but %1").arg(describe(CalibrationRefusal::NotStable)));
        return ExitCode::UsageOrBadValue;
    }
    return ExitCode::Success;
}

// The log comes first and is required: if it cannot be written, neither certificate nor history is
// attempted. A failed certificate still lets the history entry go ahead, but its exit code is
// returned.
ExitCode CalibrateCommand::keep(const CalibrationRecord& record) const
{
    QString error;
    if (!CalibrationLog(m_setup.logPath).append(record, &error)) {
        Console::message(QStringLiteral("calibration log: %1").arg(error));
        return ExitCode::UsageOrBadValue;
    }
    Console::line(QStringLiteral("logged in %1").arg(m_setup.logPath));
    ExitCode kept = ExitCode::Success;
    if (!m_setup.certificatePath.isEmpty()) {
        if (CertificateModule::write(record, m_setup.certificatePath, &error)) {
            Console::line(QStringLiteral("certificate %1").arg(m_setup.certificatePath));
        } else {
            Console::message(QStringLiteral("certificate: %1").arg(error));
            kept = ExitCode::UsageOrBadValue;
        }
    }
    // The history entry points to the certificate only if one was asked for and written; otherwise
    // it names the log, so it does not refer to a file that failed.
    keepHistory(record, kept == ExitCode::Success && !m_setup.certificatePath.isEmpty()
                            ? m_setup.certificatePath
                            : m_setup.logPath);
    return kept;
}

// The module's history gets the calibration too; one it cannot take is said and loses nothing else.
void CalibrateCommand::keepHistory(const CalibrationRecord& record, const QString& file) const
{
    // An empty text means success. The result is not returned, so a history problem does not
    // change the exit code.
    const QString problem = CalibrationHistory::keep(record, file, HistoryStore::defaultPath());
    if (!problem.isEmpty())
        Console::message(QStringLiteral("history: %1").arg(problem));
}

// Lists the points and previews what apply would compute from them, writing nothing. Too few
// points, or points that give no result, still end in Success, since showing that is the answer
// asked for.
ExitCode CalibrateCommand::show(Session& session, CalibrationStore& store, quint16 moduleId)
{
    const std::vector<CalibrationPoint> points = store.points(moduleId, m_setup.channel);
    Console::line(QStringLiteral("channel %1 of module %2: %3 point(s), apply uses the last two")
                      .arg(m_setup.channel)
                      .arg(moduleIdShown(moduleId))
                      .arg(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        Console::line(QStringLiteral("  %1  %2  %3")
                          .arg(i + 1)
                          .arg(points[i].captured.toString(Qt::ISODate), pointText(points[i])));
    const auto lastTwo = store.lastTwo(moduleId, m_setup.channel);
    if (!lastTwo) {
        Console::line(
            QStringLiteral("they give nothing yet: %1").arg(describe(CalibrationRefusal::NotEnoughPoints)));
        return ExitCode::Success;
    }
    CalibrationMath::Options options;
    // --zero-at is honoured here too, so its effect can be seen before it is applied.
    options.zeroAtCelsius = m_setup.zeroAt;
    const CalibrationMath::Outcome computed =
        CalibrationMath::compute(lastTwo->first, lastTwo->second, options);
    if (!computed.result) {
        Console::line(QStringLiteral("they give nothing: %1").arg(describe(computed.refusal)));
        return ExitCode::Success;
    }
    const CalibrationMath::Result& r = *computed.result;
    // Reads the two settings now in the module for comparison. If that fails, the "(now ...)" part
    // is left out and the preview is still printed.
    const ReadResult now = session.client().readBlocking(
        {CalibrationRun::bParam(m_setup.channel), CalibrationRun::offsetParam(m_setup.channel)});
    QString current;
    const auto b = now.find(CalibrationRun::bParam(m_setup.channel));
    const auto offset = now.find(CalibrationRun::offsetParam(m_setup.channel));
    // The offset arrives as an unsigned 16-bit register and is reinterpreted as signed: a raw
    // 65531 stands for -5.
    if (now.outcome.ok() && b && offset)
        current = QStringLiteral(" (now %1)").arg(CalibrationText::settings({b->raw, qint16(offset->raw)}));
    Console::line(
        QStringLiteral("they give %1 (B %2 exact, zero at %3)%4; predicted error at the points %5, %6")
            .arg(CalibrationText::settings(r.settings))
            .arg(r.exactB, 0, 'f', 1)
            .arg(degrees(r.zeroAtCelsius), current, signedDegrees(r.residual1), signedDegrees(r.residual2)));
    return ExitCode::Success;
}

// Forgets the points of this channel of this module; the other channel has its own. The module's
// settings are not touched.
ExitCode CalibrateCommand::clear(CalibrationStore& store, quint16 moduleId)
{
    // Counted before clearing, as the message would otherwise report 0.
    const std::size_t count = store.points(moduleId, m_setup.channel).size();
    store.clear(moduleId, m_setup.channel);
    QString error;
    if (!store.save(&error)) {
        Console::message(error);
        return ExitCode::UsageOrBadValue;
    }
    Console::line(QStringLiteral("channel %1 of module %2: %3 point(s) forgotten")
                      .arg(m_setup.channel)
                      .arg(moduleIdShown(moduleId))
                      .arg(count));
    return ExitCode::Success;
}
