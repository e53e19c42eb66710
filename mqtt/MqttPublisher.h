#pragma once

#include "base/Timer.h"
#include "mqtt/MessageQueue.h"
#include "mqtt/MqttError.h"
#include "mqtt/MqttLink.h"
#include "mqtt/MqttReading.h"
#include "mqtt/MqttSettings.h"
#include "mqtt/ReconnectBackoff.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <memory>

class Clock;

// Publishes a bench's readings, module status and unit records to one broker (topics and payloads in
// MqttMessages). Readings and records go with QoS 1 and stay in a bounded queue until the broker has
// acknowledged them; while the broker is away they wait there, the oldest readings giving way when it
// is full, and the connection is tried again after a wait that doubles up to a limit. Once back, the
// queue goes out in order and the number of readings dropped is published.
//
// Each module's readings carry their own sequence number, counted from 1: a watcher sees a gap
// exactly where readings were dropped, and a repeat where the broker took a reading twice (QoS 1
// delivers at least once).
class MqttPublisher : public QObject {
    Q_OBJECT
public:
    MqttPublisher(Clock& clock, MqttSettings settings, QObject* parent = nullptr);
    ~MqttPublisher() override;

    // Connects, and keeps connecting until stop().
    void start();
    // Marks every module and the bench offline and disconnects cleanly. Whatever the broker has not
    // acknowledged by then is given up.
    void stop();

    void publishReading(const MqttReading& reading);
    // Retained, with the module's last values as published through publishReading.
    void publishStatus(const QString& moduleId, bool online);
    void publishRecord(const QString& moduleId, const QJsonObject& record);
    // An event of the module's history, queued as a unit's record is (never dropped for readings).
    void publishHistory(const QString& moduleId, const QJsonObject& event);

    bool isConnected() const { return m_link.isConnected(); }
    const MessageQueue& queue() const { return m_queue; }
    const MqttSettings& settings() const { return m_settings; }
    // Closes the connection the way a crash would, without a DISCONNECT (for tests of the will).
    void abortConnection();

signals:
    void connectionChanged(bool connected);
    // Something for the log; the publisher goes on trying.
    void problem(const MqttFailure& failure);

private:
    void attempt();
    void onConnected();
    void onPublished(int mid);
    void onFailed(const MqttFailure& failure);
    void onReconnectTick();
    void pump();
    void announceDrops();
    void sendStatus(const QString& moduleId);
    QString clientId() const;

    Clock& m_clock;
    MqttSettings m_settings;
    MqttLink m_link;
    MessageQueue m_queue;
    ReconnectBackoff m_backoff;
    std::unique_ptr<Timer> m_reconnect;
    bool m_running = false;
    bool m_wasConnected = false;
    quint64 m_droppedAnnounced = 0;
    QHash<QString, quint64> m_readingSeq;
    QHash<QString, quint64> m_recordSeq;
    QHash<QString, quint64> m_historySeq;
    QMap<QString, QMap<QString, MqttReading>> m_lastValues; // module -> reading name -> last reading
    QMap<QString, bool> m_online;                           // modules with a status to keep retained
};
