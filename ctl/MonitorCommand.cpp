/*
 * Polls a module's temperatures at an interval and sends each row to the console and, if asked, to
 * a CSV file and an MQTT broker. run checks the settings, opens the session, reads the module's ID
 * for the record's header, then hands over to MonitorLoop: the loop asks for a poll, the session's
 * client reads it, and the result returns through done as a row. A local event loop keeps run
 * waiting until the loop has finished. The row handler and the read callback share one exit code,
 * and a failure there ends the polling.
 */
#include "ctl/MonitorCommand.h"

#include "ctl/Console.h"
#include "ctl/Interval.h"
#include "ctl/MonitorMqtt.h"
#include "ctl/MonitorRecord.h"
#include "ctl/MonitorTally.h"
#include "ctl/Session.h"
#include "ctl/StopRequest.h"

#include "device/RegisterMap.h"

#include <QEventLoop>

namespace {

using namespace std::chrono_literals;

const QString kInterval = QStringLiteral("interval");
const QString kCount = QStringLiteral("count");
const QString kCsv = QStringLiteral("csv");

// What takeSetup makes of the command line. columns and params run in parallel, entry for entry;
// an empty count means polling until stopped.
struct Setup {
    std::chrono::milliseconds interval = 1s;
    std::optional<int> count;
    QStringList columns;
    QVector<Param> params;
};

bool fail(const QString& message)
{
    Console::message(message);
    return false;
}

bool takeColumns(const QStringList& names, Setup& setup)
{
    const QStringList wanted =
        names.isEmpty() ? QStringList{QStringLiteral("ch1"), QStringLiteral("ch2")} : names;
    for (const QString& name : wanted) {
        // Two tests, because a name may be a known parameter without being a column that can be
        // monitored. Names are taken in any case and stored in lower case, so "CH1" becomes ch1.
        const std::optional<Param> param = findParam(name.toLower());
        if (!MonitorRecord::isColumn(name.toLower()) || !param)
            return fail(
                QStringLiteral("monitor polls temperatures: ch1, ch2, ch1-fine, ch2-fine, module-temp; "
                               "not \"%1\"")
                    .arg(name));
        setup.columns << name.toLower();
        setup.params << *param;
    }
    return true;
}

bool takeSetup(const Invocation& invocation, Setup& setup)
{
    if (invocation.isSet(kInterval)) {
        const QString text = invocation.value(kInterval).trimmed();
        // 0 polls back to back: the turnaround bounds the wait for a reply, not the pace.
        const std::optional<std::chrono::milliseconds> interval =
            text == QLatin1String("0") ? std::optional(std::chrono::milliseconds(0)) : parseInterval(text);
        if (!interval)
            return fail(QStringLiteral("--interval takes a time such as 200ms, 1s or 5min, not \"%1\"")
                            .arg(invocation.value(kInterval)));
        setup.interval = *interval;
    }
    if (invocation.isSet(kCount)) {
        bool ok = false;
        const int count = invocation.value(kCount).toInt(&ok);
        if (!ok || count < 1)
            return fail(QStringLiteral("--count takes a whole number of polls from 1, not \"%1\"")
                            .arg(invocation.value(kCount)));
        setup.count = count;
    }
    return takeColumns(invocation.arguments, setup);
}

} // namespace

QList<QCommandLineOption> MonitorCommand::options()
{
    QList<QCommandLineOption> options{
        {kInterval,
         QStringLiteral(
             "Time from one poll to the next: 200ms, 1s, 5min, or 0 for back to back (default 1s)."),
         QStringLiteral("time")},
        {kCount, QStringLiteral("Stop after n polls (default: until Ctrl-C); exit 2 if none read well."),
         QStringLiteral("n")},
        {kCsv, QStringLiteral("Also append the rows to <file>, with a header block."),
         QStringLiteral("file")},
    };
    return options << MonitorMqtt::options();
}

MonitorLoop::Sample MonitorCommand::sampleOf(const ReadResult& result, const QVector<Param>& params)
{
    PolledReadings polled = polledReadings(result, params);
    // The move empties polled.values alone; outcome is still intact when it is read after it.
    return {std::move(polled.values), polled.outcome};
}

ExitCode MonitorCommand::run()
{
    // From the start: Ctrl-C while the line opens or the ID is read ends the run as cleanly as during
    // polling.
    StopRequest stop;
    // Two ways to stop before the loop exists: the flag is looked at once the setup is done, and
    // active lets the handler cancel a blocking ID read that is under way.
    bool stopped = false;
    Session* active = nullptr;
    QObject::connect(&stop, &StopRequest::requested, [&] {
        stopped = true;
        if (active)
            active->engine().cancelAll();
    });
    Setup setup;
    if (!takeSetup(m_invocation, setup))
        return ExitCode::UsageOrBadValue;
    // Refused settings end the run before the line is touched.
    std::optional<MqttSettings> mqttSettings;
    // The assignment inside the condition runs only when MQTT is wanted, so an empty mqttSettings
    // later on means no broker was asked for.
    if (MonitorMqtt::wanted(m_invocation) && !(mqttSettings = MonitorMqtt::settings(m_invocation)))
        return ExitCode::UsageOrBadValue;
    const Session::Opened opened = Session::openFrom(m_invocation);
    if (!opened.session)
        return opened.exit;
    Session& session = *opened.session;
    active = &session;

    MonitorRecord::Line about;
    // A failed ID read does not end the run: moduleId stays unset, and moduleName is given the
    // port as well.
    const ReadResult id = session.client().identifyBlocking();
    if (const std::optional<Reading> r = id.find(Param::Id); id.outcome.ok() && r)
        about.moduleId = r->raw;
    about.port = session.settings().port;
    about.baud = quint32(session.settings().baud);
    about.framing = framingText(session.settings());
    about.station = session.settings().station;
    about.interval = QStringLiteral("%1 ms").arg(setup.interval.count());
    MonitorRecord record(setup.columns, about);
    QString error;
    // Opened before the first poll, so a file that cannot be written ends the run without any rows
    // lost.
    if (m_invocation.isSet(kCsv) && !record.openFile(m_invocation.value(kCsv), &error)) {
        Console::message(error);
        return ExitCode::UsageOrBadValue;
    }
    std::unique_ptr<MonitorMqtt> mqtt;
    if (mqttSettings)
        mqtt =
            std::make_unique<MonitorMqtt>(session.clock(), *mqttSettings,
                                          MonitorMqtt::moduleName(about.moduleId, about.port), setup.columns);
    Console::line(record.columnRow());

    ExitCode exit = ExitCode::Success;
    QEventLoop events;
    MonitorLoop loop(session.clock(), setup.interval, setup.count, [&](MonitorLoop::Done done) {
        // done is captured by copy because the reply may arrive after this callback has returned.
        // The other captures are locals of run, which stays in events.exec() meanwhile.
        session.client().read(setup.params, [&, done](const ReadResult& result) {
            // Only a lost line ends the run. Other failed polls, such as a missed reply, go on as
            // rows and the loop continues.
            if (result.outcome.lineGone()) {
                Console::message(QStringLiteral("%1: %2").arg(session.lineText(), describe(result.outcome)));
                exit = exitCodeFor(result.outcome);
            }
            done(sampleOf(result, setup.params));
        });
    });
    MonitorTally tally;
    QObject::connect(&loop, &MonitorLoop::row, [&](const PollRow& row) {
        tally.add(row);
        Console::line(record.rowText(row));
        if (QString failed; !record.write(row, &failed)) {
            Console::message(failed);
            exit = ExitCode::OutputFailed;
        }
        // The file has its row whatever the broker does.
        if (mqtt)
            mqtt->publish(row);
        // Checked last, so the row that brought the failure has still been counted, printed and
        // offered to the file and the broker.
        if (exit != ExitCode::Success)
            loop.stop();
    });
    // Queued, because finished could be emitted before events.exec() is running; a direct quit
    // would then have no effect and exec would not return.
    QObject::connect(&loop, &MonitorLoop::finished, &events, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(&stop, &StopRequest::requested, &loop, &MonitorLoop::stop);
    // A stop during the setup came before the loop was connected to it, so it is handled here and
    // the loop is not started.
    if (stopped) {
        Console::message(tally.summary());
        return exit;
    }
    // From here Ctrl-C ends the loop, which drops the poll in flight itself.
    active = nullptr;
    loop.start();
    events.exec();
    // A poll still in flight reports to the loop, which has finished and drops it.
    session.engine().cancelAll();
    record.close();
    if (mqtt)
        mqtt->finish();
    Console::message(tally.summary());
    // With --count 5 and five failed polls the run ends as NoReply; one good poll is enough for
    // Success. Without --count, a run that was stopped by hand is not judged by its tally.
    if (exit == ExitCode::Success && setup.count && tally.good() == 0)
        return ExitCode::NoReply;
    return exit;
}
