/*
 * Feeds monitor rows and batch records to an MQTT publisher and turns its signals into console
 * messages. The options are resolved into settings before an object exists; the constructor then
 * hooks up the signals and starts the publisher, and the publish methods hand messages on.
 * finish() comes last: it gives the queue a bounded time to empty, reports what is left and stops
 * the publisher.
 */
#include "ctl/MonitorMqtt.h"

#include "ctl/Console.h"

#include <QEventLoop>
#include <QTimer>

namespace {

const QString kMqtt = QStringLiteral("mqtt");
const QString kTopic = QStringLiteral("topic");
const QString kMqttSettings = QStringLiteral("mqtt-settings");
constexpr int kFinishWaitMs = 3000;

} // namespace

QList<QCommandLineOption> MonitorMqtt::options()
{
    return {
        {kMqtt,
         QStringLiteral("Also publish every reading to this MQTT broker: mqtt://host[:port] or "
                        "mqtts://host[:port] (credentials only in the settings file)."),
         QStringLiteral("url")},
        {kTopic, QStringLiteral("Topic prefix of the published readings, e.g. plant/kt70."),
         QStringLiteral("prefix")},
        {kMqttSettings,
         QStringLiteral(
             "MQTT settings file, readable by its owner only (default ~/.config/kt70tool/mqtt.ini)."),
         QStringLiteral("file")},
    };
}

bool MonitorMqtt::wanted(const Invocation& invocation)
{
    // One of the three is enough to ask for publishing; whether the combination is usable is left
    // to resolve() in settings().
    return invocation.isSet(kMqtt) || invocation.isSet(kTopic) || invocation.isSet(kMqttSettings);
}

std::optional<MqttSettings> MonitorMqtt::settings(const Invocation& invocation)
{
    const auto resolved = MqttSettings::resolve(invocation.value(kMqttSettings), invocation.value(kMqtt),
                                                invocation.value(kTopic));
    // resolve() gives either settings or a failure. The failure is said here, so a caller that
    // gets nullopt has nothing more to report.
    if (const auto* failure = std::get_if<MqttFailure>(&resolved)) {
        Console::message(describe(*failure));
        return std::nullopt;
    }
    const MqttSettings& settings = std::get<MqttSettings>(resolved);
    Console::message(QStringLiteral("MQTT: publishing to %1").arg(settings.describe()));
    return settings;
}

// m_publisher is a reference obtained from m_poll, so m_poll has to stay declared before it:
// members are initialised in the order of their declaration.
MonitorMqtt::MonitorMqtt(Clock& clock, const MqttSettings& settings, const QString& moduleId,
                         const QStringList& columns)
    : m_poll(clock, settings, moduleId, columns), m_publisher(m_poll.publisher())
{
    // Both signals are connected before start(), so a change or problem raised while starting is
    // not missed.
    QObject::connect(&m_publisher, &MqttPublisher::connectionChanged,
                     [this](bool connected) { onConnectionChanged(connected); });
    QObject::connect(&m_publisher, &MqttPublisher::problem, [this](const MqttFailure& f) { onProblem(f); });
    m_publisher.start();
}

void MonitorMqtt::onConnectionChanged(bool connected)
{
    // Forgetting the last problem when the connection changes lets the same text be said again in
    // the next outage.
    m_lastProblem.clear();
    Console::message(connected
                         ? QStringLiteral("MQTT: connected to %1").arg(m_publisher.settings().brokerUrl())
                         : QStringLiteral("MQTT: broker gone, readings wait (at most %1)")
                               .arg(m_publisher.queue().capacity()));
}

void MonitorMqtt::onProblem(const MqttFailure& failure)
{
    // Every retry fails the same way while the broker is away: say it once.
    const QString text = describe(failure);
    if (text != m_lastProblem)
        Console::message(QStringLiteral("MQTT: %1").arg(text));
    m_lastProblem = text;
}

void MonitorMqtt::publish(const PollRow& row)
{
    m_poll.publish(row);
}

void MonitorMqtt::publishRecord(const QString& moduleId, const QJsonObject& record)
{
    m_publisher.publishRecord(moduleId, record);
}

void MonitorMqtt::publishHistory(const QString& moduleId, const QJsonObject& event)
{
    m_publisher.publishHistory(moduleId, event);
}

void MonitorMqtt::finish()
{
    // Without a connection nothing can be acknowledged, so the wait is skipped; otherwise a local
    // event loop keeps events running while the queue drains.
    if (m_publisher.isConnected() && m_publisher.queue().size() > 0) {
        QEventLoop wait;
        QTimer check;
        // Looked at every 10 ms, so the wait ends early once the queue is empty or the broker is
        // gone.
        QObject::connect(&check, &QTimer::timeout, &wait, [&] {
            if (!m_publisher.isConnected() || m_publisher.queue().size() == 0)
                wait.quit();
        });
        // The upper bound: after 3000 ms the wait ends even with readings still queued. With wait
        // as its context, the shot is dropped if the loop object is already destroyed.
        QTimer::singleShot(kFinishWaitMs, &wait, &QEventLoop::quit);
        check.start(10);
        wait.exec();
    }
    if (const int left = m_publisher.queue().size(); left > 0)
        Console::message(
            QStringLiteral("MQTT: %1 readings not acknowledged by the broker at exit").arg(left));
    m_publisher.stop();
}
