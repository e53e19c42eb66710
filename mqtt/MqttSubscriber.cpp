/*
 * Keeps one subscription going across connection losses. Each successful connection leads to a
 * subscribe request, and only the broker's confirmation sets m_subscribed. A failure clears it and
 * arms a one-shot timer whose tick opens the link again, after a fixed wait.
 */
#include "mqtt/MqttSubscriber.h"

#include "base/Clock.h"

namespace {

MqttLink::Options keptSession(const QString& clientId)
{
    MqttLink::Options options;
    options.clientId = clientId;
    // The broker finds a kept session by its client id, so the id must stay the same between
    // connections.
    options.cleanSession = false;
    return options;
}

} // namespace

MqttSubscriber::MqttSubscriber(Clock& clock, const MqttSettings& settings, const QString& clientId,
                               const QByteArray& pattern, QObject* parent)
    : QObject(parent), m_link(clock, settings, keptSession(clientId)), m_pattern(pattern),
      m_retry(clock.createTimer())
{
    m_retry->setInterval(int(settings.reconnectMin.count()));
    connect(&m_link, &MqttLink::connected, this, &MqttSubscriber::onConnected);
    connect(&m_link, &MqttLink::subscribed, this, &MqttSubscriber::onSubscribed);
    connect(&m_link, &MqttLink::received, this, &MqttSubscriber::received);
    connect(&m_link, &MqttLink::failed, this, &MqttSubscriber::onFailed);
    connect(m_retry.get(), &Timer::Tick, this, [this] {
        m_retry->setEnabled(false);
        if (m_running)
            m_link.open();
    });
}

void MqttSubscriber::start()
{
    m_running = true;
    m_link.open();
}

void MqttSubscriber::stop()
{
    // Cleared before close(), so that a failure reported from there does not arm the timer again.
    m_running = false;
    m_retry->setEnabled(false);
    m_link.close();
}

void MqttSubscriber::onConnected()
{
    // Repeated on every connection, because the broker may have lost the session in the meantime.
    m_link.subscribe(m_pattern);
}

void MqttSubscriber::onSubscribed()
{
    m_subscribed = true;
    emit subscribed();
}

void MqttSubscriber::onFailed(const MqttFailure& failure)
{
    m_subscribed = false;
    emit problem(failure);
    if (m_running)
        m_retry->setEnabled(true);
}
