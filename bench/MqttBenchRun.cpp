#include "MqttBenchRun.h"

#include "EventLoop.h"
#include "MosquittoBroker.h"
#include "QtClock.h"
#include "SequenceChecker.h"
#include "mqtt/MqttSubscriber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

namespace {

struct Child {
    QString module;
    QString bench;
    int queue = 0;
    std::unique_ptr<QProcess> process;
    QByteArray pending;
    bool connected = false;
    QJsonObject report;
};

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

void readChild(Child& child)
{
    child.pending += child.process->readAllStandardOutput();
    qsizetype end;
    while ((end = child.pending.indexOf('\n')) >= 0) {
        const QByteArray line = child.pending.left(end).trimmed();
        child.pending.remove(0, end + 1);
        if (line == "connected")
            child.connected = true;
        else if (line.startsWith("report "))
            child.report = QJsonDocument::fromJson(line.mid(7)).object();
    }
}

std::vector<Child> startChildren(const MqttBenchRunOptions& o, quint16 port, int seconds)
{
    std::vector<Child> children(size_t(o.publishers));
    for (int i = 0; i < o.publishers; ++i) {
        Child& c = children[size_t(i)];
        c.module = QStringLiteral("B%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        c.bench = QStringLiteral("bench%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        c.queue = i < o.publishers / 2 ? o.queue : o.smallQueue;
        c.process = std::make_unique<QProcess>();
        c.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        c.process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        QObject::connect(c.process.get(), &QProcess::readyReadStandardOutput, [&c] { readChild(c); });
        c.process->start(QCoreApplication::applicationFilePath(),
                         {"publisher", "--port", QString::number(port), "--bench", c.bench, "--module",
                          c.module, "--rate", QString::number(o.rate), "--seconds", QString::number(seconds),
                          "--queue", QString::number(c.queue)});
    }
    return children;
}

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
    out() << "mosquitto on 127.0.0.1:" << broker.port() << ", " << o.publishers << " publishers at " << o.rate
          << "/s, " << o.steadySeconds << " s steady, broker stopped " << o.outageSeconds << " s, "
          << o.recoverSeconds << " s after" << Qt::endl;

    QtClock clock;
    MqttSettings witnessSettings = broker.settings();
    SequenceChecker checker;
    QMap<QString, qint64> droppedAnnounced; // bench -> count
    MqttSubscriber witness(clock, witnessSettings, QStringLiteral("kt70-bench-witness"), "plant/#");
    QObject::connect(
        &witness, &MqttSubscriber::received, [&](const QByteArray& topic, const QByteArray& payload, bool) {
            const QJsonObject json = QJsonDocument::fromJson(payload).object();
            if (topic.endsWith("/ch1"))
                checker.add(json["module"].toString(), json["seq"].toInteger());
            else if (topic.endsWith("/dropped"))
                droppedAnnounced[json["bench"].toString()] =
                    std::max(droppedAnnounced.value(json["bench"].toString()), json["dropped"].toInteger());
        });
    witness.start();
    if (!runUntil([&] { return witness.isSubscribed(); }, 5000)) {
        out() << "subscriber did not subscribe" << Qt::endl;
        return 2;
    }

    const int publishSeconds = o.steadySeconds + o.outageSeconds + o.recoverSeconds;
    std::vector<Child> children = startChildren(o, broker.port(), publishSeconds);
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
    broker.stop();
    runFor(o.outageSeconds * 1000);
    if (!broker.start()) {
        out() << "broker did not start again: " << broker.errorString() << Qt::endl;
        return 2;
    }
    out() << "broker back after " << o.outageSeconds << " s" << Qt::endl;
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
        return std::all_of(children.begin(), children.end(), [&](const Child& c) {
            const qint64 published = c.report["published"].toInteger();
            return checker.module(c.module).distinct >= published - c.report["dropped"].toInteger();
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
        const SequenceChecker::Module m = checker.module(c.module);
        const qint64 published = c.report["published"].toInteger();
        const qint64 dropped = c.report["dropped"].toInteger();
        const qint64 missing = m.missing(published);
        const double cpu =
            100.0 * c.report["cpuMs"].toDouble() / std::max<qint64>(c.report["wallMs"].toInteger(), 1);
        cpuPct.push_back(cpu);
        hwm.push_back(c.report["hwmKb"].toInteger());
        // Every reading arrives, in order, when the queue held the outage; otherwise exactly the
        // dropped ones are missing, and the count announced on the broker says so.
        const bool good = !c.report.isEmpty() && m.late == 0 && missing == dropped &&
                          droppedAnnounced.value(c.bench) == dropped && (c.queue < o.queue || dropped == 0);
        ok = ok && good;
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14 %15")
                     .arg(c.module, -6)
                     .arg(c.bench, -7)
                     .arg(c.queue, 5)
                     .arg(published, 9)
                     .arg(dropped, 7)
                     .arg(droppedAnnounced.value(c.bench), 9)
                     .arg(m.received, 8)
                     .arg(m.distinct, 8)
                     .arg(missing, 7)
                     .arg(m.duplicates, 10)
                     .arg(m.late, 4)
                     .arg(cpu, 5, 'f', 2)
                     .arg(double(c.report["rssKb"].toInteger()) / 1024, 6, 'f', 1)
                     .arg(double(c.report["hwmKb"].toInteger()) / 1024, 6, 'f', 1)
                     .arg(good ? "" : " FAILED")
              << Qt::endl;
    }
    const auto [cpuMin, cpuMax] = std::minmax_element(cpuPct.begin(), cpuPct.end());
    const auto [hwmMin, hwmMax] = std::minmax_element(hwm.begin(), hwm.end());
    out() << "\nsubscriber: " << checker.received() << " messages" << Qt::endl;
    out() << QStringLiteral("publisher CPU: min %1 %, median %2 %, max %3 % of one core over %4 s")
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
