#include "ctl/MonitorMqtt.h"

#include "ctl/Console.h"

#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <limits>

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
    return invocation.isSet(kMqtt) || invocation.isSet(kTopic) || invocation.isSet(kMqttSettings);
}

std::optional<MqttSettings> MonitorMqtt::settings(const Invocation& invocation)
{
    const auto resolved = MqttSettings::resolve(invocation.value(kMqttSettings), invocation.value(kMqtt),
                                                invocation.value(kTopic));
    if (const auto* failure = std::get_if<MqttFailure>(&resolved)) {
        Console::message(describe(*failure));
        return std::nullopt;
    }
    const MqttSettings& settings = std::get<MqttSettings>(resolved);
    Console::message(QStringLiteral("MQTT: publishing to %1").arg(settings.describe()));
    return settings;
}

QString MonitorMqtt::moduleName(std::optional<quint16> moduleId, const QString& port)
{
    return moduleId ? QStringLiteral("%1").arg(*moduleId, 4, 16, QLatin1Char('0')).toUpper() : port;
}

MonitorMqtt::MonitorMqtt(Clock& clock, const MqttSettings& settings, const QString& moduleId,
                         const QStringList& columns)
    : m_publisher(clock, settings), m_moduleId(moduleId), m_columns(columns)
{
    QObject::connect(&m_publisher, &MqttPublisher::connectionChanged,
                     [this](bool connected) { onConnectionChanged(connected); });
    QObject::connect(&m_publisher, &MqttPublisher::problem, [this](const MqttFailure& f) { onProblem(f); });
    m_publisher.start();
}

void MonitorMqtt::onConnectionChanged(bool connected)
{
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
    const QString outcome = pollOutcomeName(row.outcome);
    for (int i = 0; i < m_columns.size() && size_t(i) < row.values.size(); ++i) {
        const std::optional<double>& value = row.values[size_t(i)];
        // A column with a number is a good reading even in a row where another sensor failed.
        m_publisher.publishReading({m_moduleId, m_columns[i],
                                    value ? *value : std::numeric_limits<double>::quiet_NaN(),
                                    QStringLiteral("°C"), value ? QStringLiteral("ok") : outcome, row.time});
    }
    const bool online = row.outcome != PollOutcome::NoReply;
    if (m_online != online) {
        m_online = online;
        m_publisher.publishStatus(m_moduleId, online);
    }
}

void MonitorMqtt::finish()
{
    if (m_publisher.isConnected() && m_publisher.queue().size() > 0) {
        QEventLoop wait;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &wait, [&] {
            if (!m_publisher.isConnected() || m_publisher.queue().size() == 0)
                wait.quit();
        });
        QTimer::singleShot(kFinishWaitMs, &wait, &QEventLoop::quit);
        check.start(10);
        wait.exec();
    }
    if (const int left = m_publisher.queue().size(); left > 0)
        Console::message(
            QStringLiteral("MQTT: %1 readings not acknowledged by the broker at exit").arg(left));
    m_publisher.stop();
}
