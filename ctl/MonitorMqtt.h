#pragma once

#include "ctl/Invocation.h"

#include "mqtt/PollPublisher.h"
#include "record/PollRow.h"

#include <QCommandLineOption>
#include <QStringList>
#include <memory>
#include <optional>

class Clock;

// What kt70ctl publishes to an MQTT broker (--mqtt URL --topic PREFIX): the monitor's polls, one message
// per column and poll with the module's status retained and sent again whenever it starts or stops
// answering, and the batch's unit records.
// Credentials and TLS files come from the settings file only (--mqtt-settings, else
// ~/.config/kt70tool/mqtt.ini). The broker's state goes to stderr once per change.
class MonitorMqtt {
public:
    static QList<QCommandLineOption> options();
    // Any of the MQTT options given.
    static bool wanted(const Invocation& invocation);
    // The settings the options and the settings file give; none, after a message on stderr, when
    // they are refused.
    static std::optional<MqttSettings> settings(const Invocation& invocation);
    // The module's topic level: its hardware ID in hex ("5A3C"), or the port when it did not say.
    static QString moduleName(std::optional<quint16> moduleId, const QString& port)
    {
        return PollPublisher::moduleName(moduleId, port);
    }

    MonitorMqtt(Clock& clock, const MqttSettings& settings, const QString& moduleId,
                const QStringList& columns);

    void publish(const PollRow& row);
    // A production unit's record (kt70ctl batch), under its module.
    void publishRecord(const QString& moduleId, const QJsonObject& record);
    void publishHistory(const QString& moduleId, const QJsonObject& event);
    // Waits a little for the broker to acknowledge what is queued, then marks the module and the bench
    // offline and disconnects.
    void finish();

    const MqttPublisher& publisher() const { return m_poll.publisher(); }

private:
    void onConnectionChanged(bool connected);
    void onProblem(const MqttFailure& failure);

    PollPublisher m_poll;
    MqttPublisher& m_publisher;
    QString m_lastProblem;
};
