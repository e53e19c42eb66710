/*
 * Runs the whole bench: starts a broker, subscribes one witness to it, starts the publishers as
 * child processes, stops and restarts the broker under them, and compares what arrived with what
 * each child says it made. A Child holds one process and its account, filled by readChild() from
 * the process's output and, for monitors, by the sampler. Synthetic publishers send a report;
 * monitors are judged by rows, exit code and announced drops. The witness must be subscribed
 * before the first child starts, or early readings would count as missing.
 */
#include "bench/MqttBenchRun.h"

#include "base/QtClock.h"
#include "bench/EventLoop.h"
#include "bench/ProcessUsage.h"
#include "bench/SequenceChecker.h"
#include "mqtt/MqttSubscriber.h"
#include "tests/mqtt/MosquittoBroker.h"
#include "tests/support/SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

namespace {

// With an empty report, as a monitor has, the methods fall back on rows and usage. watch() keeps
// references to a Child, so it must not move while its process runs.
struct Child {
    QString module;
    QString bench;
    int queue = 0;
    // Declared before process, so that it is destroyed after the monitor that polls it.
    std::unique_ptr<SimProcess> sim; // monitors only: the module it polls
    std::unique_ptr<QProcess> process;
    QByteArray pendingOut;
    QByteArray pendingErr;
    bool connected = false;
    QJsonObject report; // a synthetic publisher's own account
    qint64 rows = 0;    // a monitor's rows on stdout, one reading each
    bool sawColumnRow = false;
    ProcessUsage usage; // a monitor's, sampled while it runs
    QElapsedTimer clock;
    qint64 wallMs = 0;

    qint64 published() const { return report.isEmpty() ? rows : report["published"].toInteger(); }
    // CPU time over wall time: 300 ms used in 60000 ms is 0.5 %. The lower limit of 1 keeps a
    // child without a wall time from dividing by zero.
    double cpuPercent() const
    {
        if (!report.isEmpty())
            return 100.0 * report["cpuMs"].toDouble() / std::max<qint64>(report["wallMs"].toInteger(), 1);
        return 100.0 * double(usage.cpuUs) / 1000.0 / double(std::max<qint64>(wallMs, 1));
    }
    qint64 rssKb() const { return report.isEmpty() ? usage.rssKb : report["rssKb"].toInteger(); }
    qint64 peakRssKb() const { return report.isEmpty() ? usage.peakRssKb : report["hwmKb"].toInteger(); }
    // A report is enough for a synthetic publisher, whatever its exit code; a child without one
    // must have ended normally with 0.
    bool finishedWell() const
    {
        return report.isEmpty() ? process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0
                                : true;
    }
};

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Splits output that arrives in arbitrary pieces: "conn" returns nothing and stays pending, then
// "ected\nrep" returns "connected" and leaves "rep" for the next call.
QList<QByteArray> takeLines(QByteArray& pending, const QByteArray& more)
{
    pending += more;
    QList<QByteArray> lines;
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        lines << pending.left(end).trimmed();
        pending.remove(0, end + 1);
    }
    return lines;
}

// Called by the output signals and once more after the children have ended, to take what is left;
// a last line without a newline stays pending and is not counted.
void readChild(Child& child)
{
    for (const QByteArray& line : takeLines(child.pendingOut, child.process->readAllStandardOutput())) {
        if (child.sim) {
            // The monitor's column row, then one row per poll.
            if (child.sawColumnRow)
                ++child.rows;
            // The first line sets the flag after the test above, so it is not counted: three lines
            // make two rows.
            child.sawColumnRow = true;
        } else if (line == "connected") {
            child.connected = true;
        } else if (line.startsWith("report ")) {
            // mid(7) skips "report " with its space; text that is not valid JSON gives an empty
            // object, the same as no report.
            child.report = QJsonDocument::fromJson(line.mid(7)).object();
        }
    }
    for (const QByteArray& line : takeLines(child.pendingErr, child.process->readAllStandardError())) {
        // The broker's comings and goings are the run's own doing; anything else is news.
        if (line.contains("MQTT: connected to"))
            child.connected = true;
        else if (!line.contains("MQTT: publishing to") && !line.contains("MQTT: broker"))
            out() << child.bench << ": " << QString::fromUtf8(line) << Qt::endl;
    }
}

// Must be called before the process starts, so that the modifier is in place and no output is
// missed. The handlers hold a reference to the Child, which has to stay at its address.
void watch(Child& c)
{
    // Runs in the child between fork and exec: the kernel then sends it SIGTERM when the run dies,
    // so that no publisher is left behind.
    c.process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QObject::connect(c.process.get(), &QProcess::readyReadStandardOutput, [&c] { readChild(c); });
    QObject::connect(c.process.get(), &QProcess::readyReadStandardError, [&c] { readChild(c); });
    QObject::connect(c.process.get(), &QProcess::finished, [&c] { c.wallMs = c.clock.elapsed(); });
    c.clock.start();
}

void startSynthetic(Child& c, const MqttBenchRunOptions& o, quint16 port, int seconds)
{
    c.process = std::make_unique<QProcess>();
    watch(c);
    c.process->start(QCoreApplication::applicationFilePath(),
                     {"publisher", "--port", QString::number(port), "--bench", c.bench, "--module", c.module,
                      "--rate", QString::number(o.rate), "--seconds", QString::number(seconds), "--queue",
                      QString::number(c.queue)});
}

// kt70sim in a port directory of its own, and kt70ctl monitor polling it and publishing.
bool startMonitor(Child& c, int index, const MqttBenchRunOptions& o, quint16 port, int seconds)
{
    c.sim = std::make_unique<SimProcess>();
    // Index 9 gives 0x100A: the simulator gets it as decimal 4106, and the module name becomes
    // "100A". It replaces the name startChildren() set, because readings are matched by the module
    // ID they carry.
    const quint16 id = quint16(0x1001 + index);
    c.module = QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
    if (!c.sim->start({"--com", "1", "--no-drift", "--id", QString::number(id)})) {
        out() << "kt70sim did not start: " << c.sim->errorString() << Qt::endl;
        return false;
    }
    const QString dir = c.sim->overrideDir();
    QFile settings(dir + "/mqtt.ini");
    if (!settings.open(QIODevice::WriteOnly))
        return false;
    settings.write(
        QStringLiteral("[broker]\nkeepalive=10\n[publish]\nbench=%1\nqueue=%2\nreconnect_min_ms=200\n"
                       "reconnect_max_ms=1000\n")
            .arg(c.bench)
            .arg(c.queue)
            .toUtf8());
    settings.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    settings.close();

    c.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each monitor opens COM1; the port directory in its environment is what leads it to its own
    // simulator.
    env.insert("KT70_PORT_DIR", dir);
    env.insert("XDG_CONFIG_HOME", dir + "/config");
    c.process->setProcessEnvironment(env);
    watch(c);
    const int rate = std::max(o.rate, 1);
    // At 10 readings per second for 80 s the monitor polls every 100 ms, 800 times.
    c.process->start(QStringLiteral(KT70_CTL_PATH),
                     {"monitor", "ch1", "--interval", QStringLiteral("%1ms").arg(1000 / rate), "--count",
                      QString::number(seconds * rate), "--mqtt",
                      QStringLiteral("mqtt://127.0.0.1:%1").arg(port), "--topic", "plant", "--mqtt-settings",
                      dir + "/mqtt.ini", "--port", "COM1"});
    return true;
}

std::vector<Child> startChildren(const MqttBenchRunOptions& o, quint16 port, int seconds, bool* started)
{
    // Sized in full before any child starts, because growing the vector would move the elements
    // and break the references watch() holds; returning it leaves them in place.
    std::vector<Child> children(size_t(o.publishers));
    *started = true;
    for (int i = 0; i < o.publishers; ++i) {
        Child& c = children[size_t(i)];
        c.module = QStringLiteral("B%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        c.bench = QStringLiteral("bench%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        // With 5 publishers, 5 / 2 is 2: two get the large queue and three the small one.
        c.queue = i < o.publishers / 2 ? o.queue : o.smallQueue;
        // startMonitor() stands first in the &&, so the rest are still started after one has
        // failed; the caller gives up afterwards.
        if (o.monitors)
            *started = startMonitor(c, i, o, port, seconds) && *started;
        else
            startSynthetic(c, o, port, seconds);
    }
    return children;
}

// Takes a copy, so the caller's order stays; of an even number it returns the higher middle value,
// of 50 the 26th.
template <typename T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? T() : v[v.size() / 2];
}

} // namespace

int runMqttBench(const MqttBenchRunOptions& o)
{
    MosquittoBroker broker;
    // Readings for the subscriber pile up at the broker while it reconnects after the restart.
    broker.addConfigLine(QStringLiteral("max_queued_messages 0"));
    if (!broker.start()) {
        out() << "broker did not start: " << broker.errorString() << Qt::endl;
        return 2;
    }
    out() << "mosquitto on 127.0.0.1:" << broker.port() << ", " << o.publishers
          << (o.monitors ? " kt70ctl monitors of their own kt70sim" : " synthetic publishers") << " at "
          << o.rate << "/s, " << o.steadySeconds << " s steady, broker stopped " << o.outageSeconds << " s, "
          << o.recoverSeconds << " s after" << Qt::endl;

    QtClock clock;
    MqttSettings witnessSettings = broker.settings();
    SequenceChecker checker;
    QMap<QString, qint64> droppedAnnounced; // bench -> count
    MqttSubscriber witness(clock, witnessSettings, QStringLiteral("kt70-bench-witness"), "plant/#");
    QObject::connect(
        &witness, &MqttSubscriber::received, [&](const QByteArray& topic, const QByteArray& payload, bool) {
            // Readings are counted by module and sequence number. Of the drop counts the highest
            // per bench is kept, so a repeated or older message cannot lower it.
            const QJsonObject json = QJsonDocument::fromJson(payload).object();
            if (topic.endsWith("/ch1"))
                checker.add(json["module"].toString(), json["seq"].toInteger());
            else if (topic.endsWith("/dropped"))
                droppedAnnounced[json["bench"].toString()] =
                    std::max(droppedAnnounced.value(json["bench"].toString()), json["dropped"].toInteger());
        });
    witness.start();
    // Children started before this could publish readings that nobody counts, which would later
    // look like losses.
    if (!runUntil([&] { return witness.isSubscribed(); }, 5000)) {
        out() << "subscriber did not subscribe" << Qt::endl;
        return 2;
    }

    // 60 + 10 + 10 gives 80 s by default: the children publish through the outage, which is what
    // fills their queues.
    const int publishSeconds = o.steadySeconds + o.outageSeconds + o.recoverSeconds;
    bool started = false;
    std::vector<Child> children = startChildren(o, broker.port(), publishSeconds, &started);
    if (!started)
        return 2;
    QTimer sampler;
    // Synthetic publishers measure themselves. A monitor's figures come from /proc and are gone
    // when it exits, so its last sample, about a second old at most, stands for the run.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        for (Child& c : children) {
            if (c.sim && c.process->state() == QProcess::Running)
                ProcessUsage::sample(c.process->processId(), c.usage);
        }
    });
    sampler.start(1000);
    const bool allConnected = runUntil(
        [&] {
            return std::all_of(children.begin(), children.end(), [](const Child& c) { return c.connected; });
        },
        10000);
    if (!allConnected) {
        out() << "not every publisher connected" << Qt::endl;
        return 2;
    }
    QElapsedTimer phase;
    phase.start();
    runFor(o.steadySeconds * 1000);
    const qint64 beforeOutage = checker.received();
    out() << "steady: " << beforeOutage << " messages in " << phase.elapsed() << " ms" << Qt::endl;
    // The children hold the port number they were started with, so the broker has to come back on
    // the same one.
    broker.stop();
    runFor(o.outageSeconds * 1000);
    if (!broker.start()) {
        out() << "broker did not start again: " << broker.errorString() << Qt::endl;
        return 2;
    }
    out() << "broker back after " << o.outageSeconds << " s" << Qt::endl;
    // Publishing has about recoverSeconds left; the 40 s on top cover a synthetic publisher's
    // drain of up to 20 s.
    runUntil(
        [&] {
            return std::all_of(children.begin(), children.end(),
                               [](const Child& c) { return c.process->state() == QProcess::NotRunning; });
        },
        (o.recoverSeconds + 40) * 1000);
    for (Child& c : children)
        readChild(c);
    // The last readings may still be on their way to the subscriber.
    auto settled = [&] {
        // A child is settled when nothing more is expected: 800 published and 30 dropped need 770
        // distinct numbers. Repeats do not count towards it.
        return std::all_of(children.begin(), children.end(), [&](const Child& c) {
            const qint64 dropped =
                c.report.isEmpty() ? droppedAnnounced.value(c.bench) : c.report["dropped"].toInteger();
            return checker.module(c.module).distinct >= c.published() - dropped;
        });
    };
    runUntil(settled, 15000);
    witness.stop();

    bool ok = true;
    std::vector<double> cpuPct;
    std::vector<qint64> hwm;
    out() << "\nmodule bench   queue published dropped announced received distinct missing duplicates late  "
             "cpu%  rssMB peakMB"
          << Qt::endl;
    for (const Child& c : children) {
        // A module never heard from gives a Module of zeros, so all its readings count as missing.
        const SequenceChecker::Module m = checker.module(c.module);
        const qint64 published = c.published();
        const qint64 announced = droppedAnnounced.value(c.bench);
        // A synthetic publisher counts its own drops; a monitor's count is the one it announced.
        const qint64 dropped = c.report.isEmpty() ? announced : c.report["dropped"].toInteger();
        const qint64 missing = m.missing(published);
        const double cpu = c.cpuPercent();
        cpuPct.push_back(cpu);
        hwm.push_back(c.peakRssKb());
        // Every reading arrives, in order, when the queue held the outage; otherwise exactly the
        // dropped ones are missing, and the count announced on the broker says so.
        const bool good = c.finishedWell() && published > 0 && m.late == 0 && missing == dropped &&
                          announced == dropped && (c.queue < o.queue || dropped == 0);
        ok = ok && good;
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14 %15")
                     .arg(c.module, -6)
                     .arg(c.bench, -7)
                     .arg(c.queue, 5)
                     .arg(published, 9)
                     .arg(dropped, 7)
                     .arg(announced, 9)
                     .arg(m.received, 8)
                     .arg(m.distinct, 8)
                     .arg(missing, 7)
                     .arg(m.duplicates, 10)
                     .arg(m.late, 4)
                     .arg(cpu, 5, 'f', 2)
                     .arg(double(c.rssKb()) / 1024, 6, 'f', 1)
                     .arg(double(c.peakRssKb()) / 1024, 6, 'f', 1)
                     .arg(good ? "" : " FAILED")
              << Qt::endl;
    }
    // These are iterators into the vectors; median() sorts a copy, so they still point at the
    // extremes below.
    const auto [cpuMin, cpuMax] = std::minmax_element(cpuPct.begin(), cpuPct.end());
    const auto [hwmMin, hwmMax] = std::minmax_element(hwm.begin(), hwm.end());
    out() << "\nsubscriber: " << checker.received() << " messages" << Qt::endl;
    out() << QStringLiteral(
                 "publisher CPU: min %1 %, median %2 %, max %3 % of one core over its run (%4 s of readings)")
                 .arg(*cpuMin, 0, 'f', 2)
                 .arg(median(cpuPct), 0, 'f', 2)
                 .arg(*cpuMax, 0, 'f', 2)
                 .arg(publishSeconds)
          << Qt::endl;
    out() << QStringLiteral("publisher peak RSS: min %1 MB, median %2 MB, max %3 MB")
                 .arg(double(*hwmMin) / 1024, 0, 'f', 1)
                 .arg(double(median(hwm)) / 1024, 0, 'f', 1)
                 .arg(double(*hwmMax) / 1024, 0, 'f', 1)
          << Qt::endl;
    out() << (ok ? "all checks held" : "a check FAILED") << Qt::endl;
    return ok ? 0 : 1;
}
