#pragma once

#include "mqtt/MqttPublisher.h"
#include "record/PollRow.h"

#include <QStringList>
#include <optional>

class Clock;

// A polled module's rows as MQTT messages: one reading per column and poll, and the module's retained
// status sent again whenever it starts or stops answering. kt70ctl's monitor and the trend window publish
// through it, so a watcher sees the same messages from either.
class PollPublisher {
public:
    // The module's topic level: its hardware ID in hex ("5A3C"), else what names the line (its port).
    static QString moduleName(std::optional<quint16> moduleId, const QString& fallback);

    PollPublisher(Clock& clock, const MqttSettings& settings, const QString& moduleName,
                  const QStringList& columns);

    void publish(const PollRow& row);
    MqttPublisher& publisher() { return m_publisher; }
    const MqttPublisher& publisher() const { return m_publisher; }

private:
    MqttPublisher m_publisher;
    QString m_module;
    QStringList m_columns;
    std::optional<bool> m_online;
};
