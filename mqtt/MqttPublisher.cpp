/*
 * Feeds one broker link from a bounded queue. Readings, records and history events are pushed as
 * finished messages, and pump() hands them to the link until the in-flight limit is reached. Each
 * acknowledgement frees a slot and pumps again, while a failure puts the in-flight messages back
 * and arms the reconnect timer. Status messages bypass the queue: they are rebuilt from m_online
 * and m_lastValues on every connection.
 */
#include "mqtt/MqttPublisher.h"

#include "base/Clock.h"
#include "mqtt/MqttMessages.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

constexpr quint32 kPublisherMaxIncoming = 4096;

MqttLink::Options linkOptions(const MqttSettings& settings, const QString& clientId)
{
    MqttLink::Options options;
    options.clientId = clientId;
    // The readings' own queue carries what the broker has not acknowledged; a broker-side session
    // would only deliver them twice.
    options.cleanSession = true;
    // The will carries the same topic and payload that stop() publishes itself, so a watcher reads
    // the bench as offline whether it ended cleanly or lost its connection.
    options.willTopic = MqttMessages::benchStatusTopic(settings.topicPrefix, settings.benchName);
    options.willPayload = MqttMessages::benchOffline();
    // A publisher subscribes to nothing: what comes back are acknowledgements of a few bytes.
    options.maxIncoming = kPublisherMaxIncoming;
    return options;
}

} // namespace

// The initialisers of m_link, m_queue and m_backoff read m_settings, not the moved-from parameter,
// so m_settings must stay declared before them in the class.
MqttPublisher::MqttPublisher(Clock& clock, MqttSettings settings, QObject* parent)
    : QObject(parent), m_clock(clock), m_settings(std::move(settings)),
      m_link(clock, m_settings, linkOptions(m_settings, clientId())), m_queue(m_settings.queueCapacity),
      m_backoff(m_settings.reconnectMin, m_settings.reconnectMax), m_reconnect(clock.createTimer())
{
    connect(&m_link, &MqttLink::connected, this, &MqttPublisher::onConnected);
    connect(&m_link, &MqttLink::published, this, &MqttPublisher::onPublished);
    connect(&m_link, &MqttLink::failed, this, &MqttPublisher::onFailed);
    connect(m_reconnect.get(), &Timer::Tick, this, &MqttPublisher::onReconnectTick);
}

MqttPublisher::~MqttPublisher()
{
    stop();
}

// Called while the constructor is still initialising members, so it may use nothing but
// m_settings. Bench line3-bench7 in process 4711 gives kt70-line3-bench7-4711.
QString MqttPublisher::clientId() const
{
    // Unique per process, so that two monitors of one bench do not throw each other off the broker.
    return QStringLiteral("kt70-%1-%2").arg(m_settings.benchName).arg(QCoreApplication::applicationPid());
}

void MqttPublisher::start()
{
    if (m_running)
        return;
    m_running = true;
    // A restart begins with the shortest wait, whatever the previous run had reached.
    m_backoff.reset();
    attempt();
}

void MqttPublisher::stop()
{
    if (!m_running)
        return;
    // Cleared before anything else, so that a failure reported while closing does not arm the
    // reconnect timer in onFailed().
    m_running = false;
    m_reconnect->setEnabled(false);
    if (m_link.isConnected()) {
        for (auto it = m_online.begin(); it != m_online.end(); ++it) {
            // sendStatus() reads the flag from m_online, so it has to change before the call.
            it.value() = false;
            sendStatus(it.key());
        }
        // After a clean disconnect the broker discards the will, so the bench's offline message
        // must go out before close().
        m_link.publish(MqttMessages::benchStatusTopic(m_settings.topicPrefix, m_settings.benchName),
                       MqttMessages::benchOffline(), true);
    }
    m_link.close();
}

// Runs the ordinary failure path by calling onFailed() itself, so a running publisher reconnects
// after the next backoff wait.
void MqttPublisher::abortConnection()
{
    if (m_link.isOpen())
        m_link.abort();
    onFailed({MqttError::ConnectionLost, QStringLiteral("closed on purpose")});
}

void MqttPublisher::attempt()
{
    if (m_running)
        m_link.open();
}

void MqttPublisher::onReconnectTick()
{
    // Makes the timer one-shot; onFailed() arms it again with a new interval if this attempt
    // fails.
    m_reconnect->setEnabled(false);
    attempt();
}

void MqttPublisher::onFailed(const MqttFailure& failure)
{
    // The mids belong to the lost connection, so these messages must wait to be sent again. They
    // keep the sequence number already written into their payload, which is how a watcher
    // recognises a repeat.
    m_queue.requeueInFlight();
    // Attempts that fail while already disconnected report a problem but no second
    // connectionChanged(false).
    if (m_wasConnected) {
        m_wasConnected = false;
        emit connectionChanged(false);
    }
    emit problem(failure);
    // Tested after the signals, so a directly connected slot that calls stop() also prevents the
    // next attempt.
    if (!m_running)
        return;
    m_reconnect->setInterval(int(m_backoff.next().count()));
    m_reconnect->setEnabled(true);
}

void MqttPublisher::onConnected()
{
    m_backoff.reset();
    m_wasConnected = true;
    emit connectionChanged(true);
    // Retained, so it replaces the offline message that the will or stop() left on the same topic.
    m_link.publish(MqttMessages::benchStatusTopic(m_settings.topicPrefix, m_settings.benchName),
                   MqttMessages::benchOnline(), true);
    for (auto it = m_online.cbegin(); it != m_online.cend(); ++it)
        sendStatus(it.key());
    // Whoever watches learns of the gap even if it missed the announcement before the broker went.
    m_droppedAnnounced = 0;
    pump();
}

void MqttPublisher::onPublished(int mid)
{
    m_queue.acknowledge(mid);
    pump();
}

// Each message stays queued under its mid until onPublished() acknowledges it. A mid of 0 means
// the link did not take the message: it keeps waiting, and the drop count is not announced in this
// round either.
void MqttPublisher::pump()
{
    while (m_link.isConnected() && m_queue.inFlight() < MqttLink::kMaxInFlight) {
        const MessageQueue::Message* next = m_queue.nextWaiting();
        if (!next)
            break;
        const int mid = m_link.publish(next->topic, next->payload, false);
        if (mid == 0)
            return;
        m_queue.markInFlight(mid);
    }
    announceDrops();
}

// Publishes the running total, not the increase. With 12 dropped and 0 announced it sends 12 and
// then stays silent until the total changes; if the link refuses the message, the old count is
// kept and the next pump() tries again.
void MqttPublisher::announceDrops()
{
    if (!m_link.isConnected() || m_queue.dropped() == m_droppedAnnounced)
        return;
    const int mid = m_link.publish(
        MqttMessages::benchDroppedTopic(m_settings.topicPrefix, m_settings.benchName),
        MqttMessages::droppedPayload(m_settings.benchName, m_queue.dropped(), QDateTime::currentDateTime()),
        true);
    if (mid != 0)
        m_droppedAnnounced = m_queue.dropped();
}

void MqttPublisher::publishReading(const MqttReading& reading)
{
    // The number is used up before the queue can drop anything: if the second of three readings is
    // dropped, the watcher sees 1 and 3. A module seen for the first time starts from a default of
    // 0, so its first reading is 1.
    const quint64 seq = ++m_readingSeq[reading.moduleId];
    m_lastValues[reading.moduleId][reading.reading] = reading;
    m_queue.push({MqttMessages::readingTopic(m_settings.topicPrefix, reading),
                  MqttMessages::readingPayload(reading, seq), MessageQueue::Kind::Reading});
    pump();
}

void MqttPublisher::publishRecord(const QString& moduleId, const QJsonObject& record)
{
    const quint64 seq = ++m_recordSeq[moduleId];
    m_queue.push({MqttMessages::recordTopic(m_settings.topicPrefix, moduleId),
                  MqttMessages::recordPayload(moduleId, record, seq), MessageQueue::Kind::Record});
    pump();
}

void MqttPublisher::publishHistory(const QString& moduleId, const QJsonObject& event)
{
    // Counted apart from publishRecord(), although both share the payload builder and the queue
    // kind.
    const quint64 seq = ++m_historySeq[moduleId];
    m_queue.push({MqttMessages::historyTopic(m_settings.topicPrefix, moduleId),
                  MqttMessages::recordPayload(moduleId, event, seq), MessageQueue::Kind::Record});
    pump();
}

void MqttPublisher::publishStatus(const QString& moduleId, bool online)
{
    // Remembered even while disconnected; onConnected() then sends it.
    m_online[moduleId] = online;
    sendStatus(moduleId);
}

void MqttPublisher::sendStatus(const QString& moduleId)
{
    // Only the latest status matters: it is sent again on every connection rather than queued.
    if (!m_link.isConnected())
        return;
    // value() inserts nothing for an unknown module, which matters because callers iterate over
    // m_online while calling this.
    const QMap<QString, MqttReading> last = m_lastValues.value(moduleId);
    m_link.publish(MqttMessages::statusTopic(m_settings.topicPrefix, moduleId),
                   MqttMessages::statusPayload(moduleId, m_online.value(moduleId), last.values(),
                                               QDateTime::currentDateTime()),
                   true);
}
