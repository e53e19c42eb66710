/*
 * Runs a production batch: it checks the options, profile, database, CSV file and line settings
 * first, then configures modules one after another through one BatchRunner. run() prepares
 * everything and picks between a single unit and loop(), which prompts on stdin; both go through
 * runUnit(), which waits for the runner's signals in a local event loop. Finished units collect in
 * m_units, which feeds the CSV and the closing figures. The checks come before the runner starts
 * so that a bad setup ends the command with no unit begun.
 */
#include "ctl/BatchCommand.h"

#include "ctl/Console.h"
#include "ctl/MonitorMqtt.h"
#include "ctl/OpenFailure.h"
#include "ctl/Session.h"
#include "device/Profile.h"

#include "batch/BatchProfile.h"
#include "batch/BatchRunner.h"
#include "batch/BatchSummary.h"
#include "batch/UnitCsv.h"
#include "batch/UnitRecordJson.h"
#include "batch/UnitRecordStore.h"
#include "history/HistoryJson.h"

#include "device/LineFactory.h"
#include "device/RegisterMap.h"
#include "device/SerialLine.h"

#include "fileio/OutputFile.h"

#include "base/QtClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>

namespace {

const QString kDb = QStringLiteral("db");
const QString kOnce = QStringLiteral("once");
const QString kOperator = QStringLiteral("operator");
const QString kBench = QStringLiteral("bench");
const QString kWait = QStringLiteral("wait");
const QString kCsv = QStringLiteral("csv");
constexpr int kDefaultWaitSeconds = 10;
constexpr int kMaxWaitSeconds = 3600;

// The milliseconds keep batches started in quick succession apart, and the process id separates
// two programs that start within the same millisecond. UTC keeps the ids in order across a clock
// change.
QString batchId()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
           QStringLiteral("-%1").arg(QCoreApplication::applicationPid());
}

// The texts go in through one arg() call with several strings, which fills its markers in a single
// pass. A reason that happened to contain "%4" is therefore printed as it is and not replaced by
// the ID.
QString verdictLine(int number, const UnitRecord& u)
{
    const QString id = u.moduleId ? QStringLiteral(", ID %1").arg(moduleIdShown(*u.moduleId)) : QString();
    const QString seen = u.duplicate ? QStringLiteral(" (ID seen before)") : QString();
    if (u.pass)
        return QStringLiteral("unit %1: PASS%2%3").arg(number).arg(id, seen);
    return QStringLiteral("unit %1: FAIL at %2: %3%4%5")
        .arg(number)
        .arg(stepName(u.failedStep), u.reason, id, seen);
}

// Gives 10 when the option is absent and nothing when it is bad: "0", "3601" and "5s" are all
// refused, while 1 and 3600 are accepted. An explicit bad value never falls back to the default.
std::optional<int> waitSeconds(const Invocation& invocation)
{
    if (!invocation.isSet(kWait))
        return kDefaultWaitSeconds;
    bool ok = false;
    const int s = invocation.value(kWait).toInt(&ok);
    if (!ok || s < 1 || s > kMaxWaitSeconds)
        return std::nullopt;
    return s;
}

// Writing and committing must both succeed; a failed write skips the commit, and either failure
// leaves its text in file.error().
bool writeCsv(OutputFile& file, const QVector<UnitRecord>& units)
{
    if (file.write(UnitCsv::write(units)) && file.commit())
        return true;
    Console::message(file.error());
    return false;
}

} // namespace

QList<QCommandLineOption> BatchCommand::options()
{
    QList<QCommandLineOption> options{
        {kDb, QStringLiteral("SQLite file that keeps every unit (default: the user's data folder)."),
         QStringLiteral("file")},
        {kOnce, QStringLiteral("Configure the one module attached, exit 0 PASS, nonzero FAIL.")},
        {kOperator, QStringLiteral("Operator recorded with each unit."), QStringLiteral("name")},
        {kBench, QStringLiteral("Bench recorded with each unit."), QStringLiteral("name")},
        {kCsv, QStringLiteral("At the end, write this batch's units to <file> as CSV."),
         QStringLiteral("file")},
        {kWait,
         QStringLiteral("Seconds to wait for a module to answer at the factory line (default %1).")
             .arg(kDefaultWaitSeconds),
         QStringLiteral("s")},
    };
    return options + MonitorMqtt::options();
}

// Steps without a case of their own end as NoReply, so a step added to BatchStep gets that code
// until it is given another here.
ExitCode exitCodeForUnit(const UnitRecord& unit)
{
    if (unit.pass)
        return ExitCode::Success;
    switch (unit.failedStep) {
    case BatchStep::ReadBack:
    case BatchStep::Check:
        return ExitCode::ReadBackDiffers;
    case BatchStep::Record:
        return ExitCode::OutputFailed;
    default:
        return ExitCode::NoReply;
    }
}

ExitCode BatchCommand::run()
{
    if (m_invocation.arguments.size() != 1) {
        Console::message(
            QStringLiteral("batch takes one profile file (kt70ctl batch profile.json --db FILE)"));
        return ExitCode::UsageOrBadValue;
    }
    // Checked before the profile is loaded, so a mistyped wait costs no file or database access.
    const std::optional<int> wait = waitSeconds(m_invocation);
    if (!wait) {
        Console::message(QStringLiteral("--wait takes whole seconds 1 .. %1").arg(kMaxWaitSeconds));
        return ExitCode::UsageOrBadValue;
    }
    const QString path = m_invocation.arguments.front();
    const BatchProfileResult loaded = BatchProfile::load(path);
    if (!loaded.profile) {
        Console::message(QStringLiteral("%1: %2; no unit started").arg(path, loaded.error));
        return ExitCode::UsageOrBadValue;
    }
    for (const QString& left : loaded.profile->leftAlone)
        Console::message(Profile::leftAloneNote(left));
    // The store lives on the stack of run() because the runner and the publishing handler both use
    // it by reference until the last unit has ended.
    UnitRecordStore store;
    const QString db = m_invocation.isSet(kDb) ? m_invocation.value(kDb) : UnitRecordStore::defaultPath();
    if (!store.open(db)) {
        Console::message(store.error() + QStringLiteral("; no unit started"));
        return ExitCode::UsageOrBadValue;
    }
    // The CSV is written at the end, but a file that cannot take it is refused before any module is
    // touched, as the database is.
    std::unique_ptr<OutputFile> csv;
    if (m_invocation.isSet(kCsv)) {
        csv = std::make_unique<OutputFile>(m_invocation.value(kCsv));
        if (!csv->open()) {
            Console::message(csv->error() + QStringLiteral("; no unit started"));
            return ExitCode::UsageOrBadValue;
        }
    }
    const std::optional<LineOptions> line = Session::lineOptions(m_invocation);
    if (!line)
        return ExitCode::UsageOrBadValue;
    std::optional<MqttSettings> mqtt;
    // The assignment in the condition runs only when publishing was asked for. Past this line an
    // empty mqtt therefore means "not wanted", never "wanted but wrong", which is what the later
    // test relies on.
    if (MonitorMqtt::wanted(m_invocation) && !(mqtt = MonitorMqtt::settings(m_invocation)))
        return ExitCode::UsageOrBadValue;

    // Declared ahead of the gateway line, the runner and the publisher, which are handed this
    // clock, so that it is destroyed after them.
    QtClock clock;
    // The serial line as the window opens it, so that the two keep out of each other; or a gateway.
    const std::unique_ptr<Line> serial =
        line->network ? LineFactory::create(line->settings.port, clock) : std::make_unique<SerialLine>();
    BatchRunner::Options options;
    options.factory = loaded.profile->factory.over(line->settings);
    // A missing port is the bench between modules and is waited for; a port that is held by another
    // program or is no serial port at all will not do better for the next unit.
    if (const Outcome opened = serial->open(options.factory);
        opened.kind == Outcome::Kind::PortBusy || opened.kind == Outcome::Kind::NotSerialPort) {
        // The cast gives null for a gateway, which has no device path; the port text then stands
        // in for it in the report.
        const auto* local = qobject_cast<const SerialLine*>(serial.get());
        OpenFailure::report(options.factory.port, options.factory.port,
                            local ? local->devicePath(options.factory.port) : options.factory.port, opened);
        Console::message(QStringLiteral("no unit started"));
        return exitCodeFor(opened);
    }
    options.waitLimit = std::chrono::seconds(*wait);
    const BatchContext context{batchId(), m_invocation.value(kOperator), m_invocation.value(kBench)};
    BatchRunner runner(clock, *serial, *loaded.profile, store, context, options);
    // Every unit's record also goes to the plant's broker, failures included.
    std::unique_ptr<MonitorMqtt> publisher;
    if (mqtt) {
        publisher = std::make_unique<MonitorMqtt>(clock, *mqtt, QString(), QStringList());
        // The handler holds the unique_ptr by reference and stays connected as long as the runner
        // lives, so the publisher must not be reset while units can still finish. It is connected
        // before the handlers in runUnit(), and Qt calls direct connections in order, so a record
        // is handed over before the unit's event loop is told to quit.
        QObject::connect(&runner, &BatchRunner::unitFinished, [&publisher, &store](const UnitRecord& unit) {
            const QString module = PollPublisher::moduleName(unit.moduleId, QStringLiteral("unknown"));
            publisher->publishRecord(module, unitRecordJson(unit));
            if (const std::optional<HistoryEvent>& event = store.lastEvent())
                publisher->publishHistory(module, toJson(*event));
        });
    }
    Console::line(
        QStringLiteral("batch %1: profile %2 (sha256 %3), factory line %4, target %5, database %6")
            .arg(context.batchId, loaded.profile->name, QString::fromLatin1(loaded.profile->sha256),
                 options.factory.text() + QStringLiteral(" station %1").arg(options.factory.station),
                 runner.target().text() + QStringLiteral(" station %1").arg(runner.target().station), db));
    // Start from nothing, so that a second run() on the same object does not count the earlier
    // units again.
    m_units.clear();
    // With --once the unit's verdict becomes the exit code. The loop returns Success when the
    // operator ends it, even if some units failed; those show in the closing figures.
    ExitCode code = m_invocation.isSet(kOnce) ? exitCodeForUnit(runUnit(runner, 1)) : loop(runner);
    if (publisher)
        publisher->finish();
    // A halt overrides the verdict chosen above, whichever of the two ways the units were run.
    if (runner.isHalted()) {
        Console::message(QStringLiteral("batch stopped: %1").arg(runner.haltReason()));
        code = ExitCode::OutputFailed;
    }
    // The units as they ran: one the database could not take is counted as the failure it is.
    if (csv && !writeCsv(*csv, m_units))
        code = ExitCode::OutputFailed;
    // Figures for one unit would add nothing to the verdict line already printed, so --once stops
    // here, after the CSV.
    if (m_invocation.isSet(kOnce))
        return code;
    const BatchSummary s = BatchSummary::of(m_units);
    Console::line(QStringLiteral("batch %1: %2 units, %3 passed, %4 failed, yield %5 %")
                      .arg(context.batchId)
                      .arg(s.units)
                      .arg(s.passed)
                      .arg(s.failed)
                      .arg(s.yieldPercent(), 0, 'f', 1));
    return code;
}

// Numbers start at 1 and rise by one for each unit run, passed or failed, so a module connected
// again after a failure gets a new number.
ExitCode BatchCommand::loop(BatchRunner& runner)
{
    QTextStream in(stdin);
    for (int number = 1;; ++number) {
        Console::line(
            QStringLiteral("connect unit %1 and press Enter (q and Enter ends the batch)").arg(number));
        const QString answer = in.readLine();
        // End of input gives a null string, while a bare Enter gives an empty one that is not
        // null. Enter therefore starts the unit, and " Q " ends the batch as "q" does.
        if (answer.isNull() || answer.trimmed().compare(QLatin1String("q"), Qt::CaseInsensitive) == 0)
            return ExitCode::Success;
        runUnit(runner, number);
        if (runner.isHalted())
            return ExitCode::OutputFailed;
    }
}

// Makes the runner's signals look like a plain call: it starts one unit, waits until unitFinished
// has delivered the record, prints the verdict and returns a copy. The same runner serves the
// following units.
UnitRecord BatchCommand::runUnit(BatchRunner& runner, int number)
{
    QEventLoop loop;
    UnitRecord result;
    const auto progress =
        QObject::connect(&runner, &BatchRunner::stepStarted, [number](BatchStep step, const QString& detail) {
            // The Record step gets no progress line; the verdict line follows it.
            if (step == BatchStep::Record)
                return;
            Console::line(
                QStringLiteral("unit %1: %2%3")
                    .arg(number)
                    .arg(stepName(step), detail.isEmpty() ? QString() : QStringLiteral(" ") + detail));
        });
    const auto done = QObject::connect(&runner, &BatchRunner::unitFinished, [&](const UnitRecord& u) {
        result = u;
        loop.quit();
    });
    runner.start();
    // start() may finish the unit before it returns. The quit() has then already happened and
    // would not stop an exec() entered afterwards, so waiting without this test would hang.
    if (runner.isRunning())
        loop.exec();
    // The runner outlives this call, while the handlers refer to the local loop and result. Left
    // connected, they would write to dead variables during the next unit and print its steps under
    // the old number as well.
    QObject::disconnect(progress);
    QObject::disconnect(done);
    Console::line(verdictLine(number, result));
    m_units.append(result);
    return result;
}
