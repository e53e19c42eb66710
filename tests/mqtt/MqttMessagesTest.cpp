/*
 * Pins the topics and JSON payloads that MqttMessages builds for readings, module status, records
 * and dropped counts. Input comes mostly from reading(), whose fixed time lets timestamps be
 * compared as whole strings. Payloads go back through parse(), so most checks look at JSON values
 * and do not depend on the order of the keys. The tests share no state and need no broker.
 */
#include "mqtt/MqttMessages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <limits>

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a parse error
// the caller gets an empty object, so its own checks go on and fail as well.
QJsonObject parse(const QByteArray& payload)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << payload.constData();
    return doc.object();
}

MqttReading reading(double value)
{
    // 09:15:02.125 at UTC+8
    const QDateTime time(QDate(2026, 12, 31), QTime(9, 15, 2, 125), Qt::OffsetFromUTC, 8 * 3600);
    return {"5A3C", "ch1", value, "°C", "ok", time};
}

TEST(MqttMessages, ReadingTopicAndPayload)
{
    EXPECT_EQ(MqttMessages::readingTopic("plant/kt70", reading(25.3)), "plant/kt70/5A3C/ch1");
    const QByteArray payload = MqttMessages::readingPayload(reading(25.3), 42);
    const QJsonObject json = parse(payload);
    // The size pins the key set: the seven lookups below account for every key, so an added field
    // fails here.
    EXPECT_EQ(json.size(), 7) << payload.constData();
    EXPECT_EQ(json["module"].toString(), "5A3C");
    EXPECT_EQ(json["reading"].toString(), "ch1");
    EXPECT_EQ(json["value"].toDouble(), 25.3);
    EXPECT_EQ(json["unit"].toString(), "°C");
    EXPECT_EQ(json["outcome"].toString(), "ok");
    EXPECT_EQ(json["time"].toString(), "2026-12-31T09:15:02.125+08:00");
    EXPECT_EQ(json["seq"].toInteger(), 42);
    // Shortest form that reads back as the same double, not 25.300000000000001.
    EXPECT_TRUE(payload.contains("\"value\":25.3")) << payload.constData();
    EXPECT_FALSE(payload.contains("25.30")) << payload.constData();
}

TEST(MqttMessages, ValueWithoutNumberIsNull)
{
    MqttReading r = reading(std::numeric_limits<double>::quiet_NaN());
    r.outcome = "fault";
    const QJsonObject json = parse(MqttMessages::readingPayload(r, 1));
    // A missing key would read as undefined, for which isNull() is false, so this demands an
    // explicit null. JSON has no way to write NaN.
    EXPECT_TRUE(json["value"].isNull());
    EXPECT_EQ(json["outcome"].toString(), "fault");
}

TEST(MqttMessages, TimestampsAlwaysCarryAnOffset)
{
    const QDateTime utc(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    EXPECT_EQ(MqttMessages::timestamp(utc), "2026-01-02T03:04:05.006+00:00");
    // Both parts of a western offset are negative: -18000 - 1800 = -19800 seconds, which is
    // -05:30.
    const QDateTime west(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, -5 * 3600 - 1800);
    EXPECT_EQ(MqttMessages::timestamp(west), "2026-01-02T03:04:05.000-05:30");
    EXPECT_TRUE(
        QDateTime::fromString(MqttMessages::timestamp(QDateTime::currentDateTime()), Qt::ISODateWithMs)
            .isValid());
}

TEST(MqttMessages, NamesStayOneTopicLevel)
{
    EXPECT_EQ(MqttMessages::topicLevel("a/b+c#d"), "a_b_c_d");
    EXPECT_EQ(MqttMessages::topicLevel(""), "_");
    MqttReading r = reading(1);
    r.moduleId = "5A/3C";
    EXPECT_EQ(MqttMessages::readingTopic("p", r), "p/5A_3C/ch1");
    // The slash in the prefix survives because a prefix may span levels, while the bench name is
    // squeezed into one: "line#3" becomes "line_3".
    EXPECT_EQ(MqttMessages::benchStatusTopic("p/q", "line#3"), "p/q/bench/line_3/status");
    EXPECT_EQ(MqttMessages::benchDroppedTopic("p", "b1"), "p/bench/b1/dropped");
    EXPECT_EQ(MqttMessages::statusTopic("p", "5A3C"), "p/5A3C/status");
    EXPECT_EQ(MqttMessages::recordTopic("p", "5A3C"), "p/5A3C/record");
}

TEST(MqttMessages, StatusCarriesLastValues)
{
    MqttReading ch2 = reading(-4.5);
    ch2.reading = "ch2";
    // The values are keyed by reading name, so ch2 needs a name of its own to get an entry beside
    // ch1.
    const QJsonObject json =
        parse(MqttMessages::statusPayload("5A3C", true, {reading(25.3), ch2}, reading(0).time));
    EXPECT_EQ(json["module"].toString(), "5A3C");
    EXPECT_TRUE(json["online"].toBool());
    EXPECT_EQ(json["time"].toString(), "2026-12-31T09:15:02.125+08:00");
    const QJsonObject values = json["values"].toObject();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values["ch1"].toObject()["value"].toDouble(), 25.3);
    EXPECT_EQ(values["ch2"].toObject()["value"].toDouble(), -4.5);
    EXPECT_EQ(values["ch2"].toObject()["unit"].toString(), "°C");
    EXPECT_FALSE(parse(MqttMessages::statusPayload("5A3C", false, {}, reading(0).time))["online"].toBool());
}

TEST(MqttMessages, RecordKeepsItsFieldsAndGainsModuleAndSequence)
{
    // The caller's fields stay at the top level, next to the added module and seq, with their JSON
    // types kept.
    const QJsonObject json =
        parse(MqttMessages::recordPayload("5A3C", {{"serial", "U123"}, {"pass", true}}, 3));
    EXPECT_EQ(json["serial"].toString(), "U123");
    EXPECT_TRUE(json["pass"].toBool());
    EXPECT_EQ(json["module"].toString(), "5A3C");
    EXPECT_EQ(json["seq"].toInteger(), 3);
}

TEST(MqttMessages, DroppedCount)
{
    const QJsonObject json = parse(MqttMessages::droppedPayload("b1", 15, reading(0).time));
    EXPECT_EQ(json["bench"].toString(), "b1");
    EXPECT_EQ(json["dropped"].toInteger(), 15);
}

} // namespace
