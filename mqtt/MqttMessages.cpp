/*
 * Builds the topics and payloads of outgoing messages as bytes and keeps no state: prefix, names,
 * times and sequence numbers come from the caller. Topics are put together by join(), which passes
 * the levels below the prefix through topicLevel(). Payloads are JSON objects written by
 * compact(), except for the plain words online and offline.
 */
#include "mqtt/MqttMessages.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace {

// The prefix goes in as it stands because it may span several levels: a/b with the names x/y and
// status gives a/b/x_y/status.
QByteArray join(const QString& prefix, const QStringList& levels)
{
    QStringList all{prefix};
    for (const QString& level : levels)
        all << MqttMessages::topicLevel(level);
    return all.join(QLatin1Char('/')).toUtf8();
}

// JSON has no NaN or infinity. Such a value is sent as null, so the key is still there for
// consumers.
QJsonValue number(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// The zero character is replaced as well because MQTT forbids it in topics. An empty name becomes
// _, which keeps the number of levels fixed.
QString MqttMessages::topicLevel(const QString& name)
{
    QString level = name;
    for (QChar& c : level) {
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') || c.unicode() == 0)
            c = QLatin1Char('_');
    }
    return level.isEmpty() ? QStringLiteral("_") : level;
}

QString MqttMessages::timestamp(const QDateTime& time)
{
    // Spelled out as an offset even for UTC, so that every consumer parses one form.
    const QDateTime local = time.toOffsetFromUtc(time.offsetFromUtc());
    QString text = local.toString(Qt::ISODateWithMs);
    // Qt writes a zero offset as Z, so 09:15:02.125Z becomes 09:15:02.125+00:00.
    if (text.endsWith(QLatin1Char('Z')))
        text.replace(text.size() - 1, 1, QStringLiteral("+00:00"));
    return text;
}

QByteArray MqttMessages::readingTopic(const QString& prefix, const MqttReading& reading)
{
    return join(prefix, {reading.moduleId, reading.reading});
}

QByteArray MqttMessages::readingPayload(const MqttReading& reading, quint64 sequence)
{
    // The payload carries the names unchanged, while the topic may hold altered ones. QJsonValue
    // has no unsigned 64-bit form, hence the cast of the sequence number.
    return compact({{"module", reading.moduleId},
                    {"reading", reading.reading},
                    {"value", number(reading.value)},
                    {"unit", reading.unit},
                    {"outcome", reading.outcome},
                    {"time", timestamp(reading.time)},
                    {"seq", qint64(sequence)}});
}

QByteArray MqttMessages::statusTopic(const QString& prefix, const QString& moduleId)
{
    return join(prefix, {moduleId, QStringLiteral("status")});
}

QByteArray MqttMessages::statusPayload(const QString& moduleId, bool online,
                                       const QList<MqttReading>& lastValues, const QDateTime& time)
{
    QJsonObject values;
    for (const MqttReading& r : lastValues) {
        // Values are keyed by reading name, so if a name occurs twice the later entry in the list
        // wins. An empty list gives an empty object.
        values.insert(r.reading, QJsonObject{{"value", number(r.value)},
                                             {"unit", r.unit},
                                             {"outcome", r.outcome},
                                             {"time", timestamp(r.time)}});
    }
    return compact({{"module", moduleId}, {"online", online}, {"time", timestamp(time)}, {"values", values}});
}

QByteArray MqttMessages::recordTopic(const QString& prefix, const QString& moduleId)
{
    return join(prefix, {moduleId, QStringLiteral("record")});
}

QByteArray MqttMessages::recordPayload(const QString& moduleId, QJsonObject record, quint64 sequence)
{
    // record is the function's own copy, so the caller's object stays as it was. Keys named module
    // or seq already in it are overwritten.
    record.insert("module", moduleId);
    record.insert("seq", qint64(sequence));
    return compact(record);
}

QByteArray MqttMessages::historyTopic(const QString& prefix, const QString& moduleId)
{
    return join(prefix, {moduleId, QStringLiteral("history")});
}

QByteArray MqttMessages::benchStatusTopic(const QString& prefix, const QString& bench)
{
    return join(prefix, {QStringLiteral("bench"), bench, QStringLiteral("status")});
}

QByteArray MqttMessages::benchOnline()
{
    return QByteArrayLiteral("online");
}

QByteArray MqttMessages::benchOffline()
{
    return QByteArrayLiteral("offline");
}

QByteArray MqttMessages::benchDroppedTopic(const QString& prefix, const QString& bench)
{
    return join(prefix, {QStringLiteral("bench"), bench, QStringLiteral("dropped")});
}

QByteArray MqttMessages::droppedPayload(const QString& bench, quint64 dropped, const QDateTime& time)
{
    return compact({{"bench", bench}, {"dropped", qint64(dropped)}, {"time", timestamp(time)}});
}
