/*
 * Publishes a synthetic sine reading on each tick of a timer for a fixed period, then waits for
 * the publisher's queue to empty and prints one line of results. Output goes through say(),
 * because a parent process reads it line by line as it comes. CPU and wall time cover the
 * publishing period and not the drain after it, so that one can be divided by the other.
 */
#include "bench/MqttBenchPublisher.h"

#include "base/QtClock.h"
#include "bench/EventLoop.h"
#include "bench/ProcessUsage.h"
#include "mqtt/MqttPublisher.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

// stdout to a pipe is block buffered; without the flush "connected" would stay in the buffer while
// the parent waits for it.
void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int runMqttBenchPublisher(const MqttBenchPublisherOptions& options)
{
    MqttSettings settings;
    settings.port = options.port;
    settings.benchName = options.bench;
    settings.topicPrefix = QStringLiteral("plant");
    settings.queueCapacity = options.queue;
    settings.reconnectMin = std::chrono::milliseconds(200);
    settings.reconnectMax = std::chrono::milliseconds(1000);
    settings.keepAliveSeconds = 10;

    QtClock clock;
    MqttPublisher publisher(clock, settings);
    int connects = 0;
    // Reconnects are counted but not printed: a run with one broker outage ends with connects at 2
    // and a single "connected" line.
    QObject::connect(&publisher, &MqttPublisher::connectionChanged, [&](bool connected) {
        if (connected && ++connects == 1)
            say("connected");
    });

    const ProcessUsage before = ProcessUsage::now();
    QElapsedTimer wall;
    wall.start();
    qint64 published = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++published;
        // Swings between 24 and 26: reading 50 gives 25 + sin(1) = 25.84, published as 25.8.
        const double value = 25.0 + std::sin(double(published) / 50.0);
        publisher.publishReading({options.module, QStringLiteral("ch1"), std::round(value * 10) / 10,
                                  QStringLiteral("°C"), QStringLiteral("ok"), QDateTime::currentDateTime()});
    });
    // A rate of 10 gives 100 ms; 0 or less counts as 1, which avoids a division by zero.
    tick.start(1000 / std::max(options.rate, 1));
    publisher.start();
    runFor(options.seconds * 1000);
    tick.stop();
    const qint64 wallMs = wall.elapsed();
    const ProcessUsage after = ProcessUsage::now();

    // False after drainSeconds, which makes the exit code 1, though the report is still printed.
    const bool drained = runUntil([&] { return publisher.isConnected() && publisher.queue().size() == 0; },
                                  options.drainSeconds * 1000);
    const QJsonObject report{{"module", options.module},
                             {"bench", options.bench},
                             {"published", published},
                             {"dropped", qint64(publisher.queue().dropped())},
                             {"queueLeft", publisher.queue().size()},
                             {"drained", drained},
                             {"connects", connects},
                             {"cpuMs", double(after.cpuUs - before.cpuUs) / 1000.0},
                             {"wallMs", wallMs},
                             {"rssKb", after.rssKb},
                             {"hwmKb", after.peakRssKb}};
    say("report " + QJsonDocument(report).toJson(QJsonDocument::Compact));
    publisher.stop();
    return drained ? 0 : 1;
}
