#pragma once

#include "mqtt/MqttReading.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// Topics and JSON payloads of everything the publisher sends. Topics:
//   PREFIX/<module>/<reading>      one message per reading, QoS 1
//   PREFIX/<module>/status         retained: online and the last values
//   PREFIX/<module>/record         one per unit the batch loop finished
//   PREFIX/<module>/history        one per event of the module's history (history/HistoryJson.h)
//   PREFIX/bench/<bench>/status    retained "online"; the broker's last will sets "offline"
//   PREFIX/bench/<bench>/dropped   retained: readings dropped while the broker was away
class MqttMessages {
public:
    // MQTT gives '/', '+' and '#' meanings inside a topic; a name holding them must stay one level.
    static QString topicLevel(const QString& name);

    static QByteArray readingTopic(const QString& prefix, const MqttReading& reading);
    static QByteArray readingPayload(const MqttReading& reading, quint64 sequence);

    static QByteArray statusTopic(const QString& prefix, const QString& moduleId);
    static QByteArray statusPayload(const QString& moduleId, bool online,
                                    const QList<MqttReading>& lastValues, const QDateTime& time);

    static QByteArray recordTopic(const QString& prefix, const QString& moduleId);
    static QByteArray recordPayload(const QString& moduleId, QJsonObject record, quint64 sequence);

    static QByteArray historyTopic(const QString& prefix, const QString& moduleId);

    static QByteArray benchStatusTopic(const QString& prefix, const QString& bench);
    static QByteArray benchOnline();
    static QByteArray benchOffline();

    static QByteArray benchDroppedTopic(const QString& prefix, const QString& bench);
    static QByteArray droppedPayload(const QString& bench, quint64 dropped, const QDateTime& time);

    // ISO 8601 with milliseconds and the offset from UTC, e.g. 2026-12-31T09:15:02.125+08:00.
    static QString timestamp(const QDateTime& time);
};
