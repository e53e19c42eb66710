#pragma once

#include "base/Timer.h"
#include "mqtt/MqttLink.h"
#include "mqtt/MqttSettings.h"

#include <QByteArray>
#include <QObject>

class Clock;

// Watches topics on a broker with QoS 1, for the benchmark and the tests. With a client id of its
// own and a kept session, the broker holds what arrives while the subscriber reconnects; it tries
// again every reconnectMin until stopped.
class MqttSubscriber : public QObject {
    Q_OBJECT
public:
    MqttSubscriber(Clock& clock, const MqttSettings& settings, const QString& clientId,
                   const QByteArray& pattern, QObject* parent = nullptr);

    void start();
    void stop();
    bool isSubscribed() const { return m_subscribed; }

signals:
    void subscribed();
    void received(const QByteArray& topic, const QByteArray& payload, bool retained);
    void problem(const MqttFailure& failure);

private:
    void onConnected();
    void onSubscribed();
    void onFailed(const MqttFailure& failure);

    MqttLink m_link;
    QByteArray m_pattern;
    std::unique_ptr<Timer> m_retry;
    bool m_running = false;
    bool m_subscribed = false;
};
