// "发布到 MQTT" in the window "批量配置": each unit's record reaches a real broker (Debian's mosquitto on a
// free port of 127.0.0.1), and settings that others may read keep the batch from starting. The module is
// scripted on the virtual clock; the waits for the broker are bounded.
#include "batch/window/BatchWindow.h"

#include "tests/batch/BenchModule.h"
#include "tests/mqtt/MosquittoBroker.h"
#include "tests/mqtt/SubscriberProcess.h"
#include "tests/support/FakeLender.h"
#include "tests/support/VirtualClock.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The members are declared in the order they depend on each other: the line needs the clock, the
// bench and the lender need the line. The window comes last, so it is destroyed first, while all
// it refers to still exists.
class BatchMqtt : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broker.start()) << qPrintable(broker.errorString());
        QFile profile(dir.filePath(QStringLiteral("good.json")));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write(R"({"name": "line A", "parameters": {"offset1": 0.5}})");
        profile.close();
        BatchWindow::Services services;
        // Only the path is handed over here. The file itself is written by each test through
        // writeSettings(), before it clicks start, because its permissions are what the tests
        // vary.
        services.mqttSettingsPath = dir.filePath(QStringLiteral("mqtt.ini"));
        window = std::make_unique<BatchWindow>(clock, lender, services);
        window->setDatabasePath(dir.filePath(QStringLiteral("units.sqlite")));
        ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
        window->mqttCheck()->setChecked(true);
    }
    void writeSettings(QFile::Permissions permissions)
    {
        ASSERT_TRUE(broker.writeToolSettings(dir.filePath(QStringLiteral("mqtt.ini")), "bench7", "plant/kt70",
                                             permissions));
    }

    QTemporaryDir dir;
    MosquittoBroker broker;
    VirtualClock clock;
    FakeLine line{clock};
    BenchModule bench{line};
    FakeLender lender{line};
    std::unique_ptr<BatchWindow> window;
};

TEST_F(BatchMqtt, EachUnitsRecordIsPublishedUnderItsModule)
{
    writeSettings(QFile::ReadOwner | QFile::WriteOwner);
    SubscriberProcess sub;
    // Subscribed before the batch starts, so that the record cannot go out while nobody listens.
    // The plus sign stands for one topic level, the module's ID.
    ASSERT_TRUE(sub.start(broker.port(), QStringLiteral("plant/kt70/+/record"))) << qPrintable(sub.output());
    bench.plugIn(0x1001);
    window->startButton()->click();
    // The stop button is enabled only while the batch runs, so its going grey marks the end. The
    // 20000 ms are virtual and cost no real waiting.
    ASSERT_TRUE(clock.advanceUntil([&] { return !window->stopButton()->isEnabled(); }, 20000))
        << qPrintable(window->progressLabel()->text() + " / " + window->verdictLabel()->text());
    ASSERT_EQ(window->verdictLabel()->text(), QStringLiteral("PASS"))
        << qPrintable(window->reasonLabel()->text());

    // The broker and the subscriber are outside the virtual clock, so this wait runs in real time,
    // at most 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sub.messages().size() >= 1; }, 5000))
        << qPrintable(sub.output());
    const SubscriberProcess::Message m = sub.messages().front();
    const QJsonObject record = QJsonDocument::fromJson(m.payload).object();
    // The prefix comes from the settings file and the ID is written in hex without 0x.
    EXPECT_EQ(m.topic, "plant/kt70/1001/record");
    EXPECT_EQ(record["verdict"].toString(), QStringLiteral("PASS"));
    EXPECT_EQ(record["profile"].toString(), QStringLiteral("line A"));
    EXPECT_EQ(record["batch"].toString(), window->batchId());
}

TEST_F(BatchMqtt, EachUnitsHistoryEventFollowsItsRecordOnTheSameQueue)
{
    writeSettings(QFile::ReadOwner | QFile::WriteOwner);
    SubscriberProcess sub;
    // The # matches every level below the module, so record and history arrive through one
    // subscription and their order can be compared.
    ASSERT_TRUE(sub.start(broker.port(), QStringLiteral("plant/kt70/1001/#"))) << qPrintable(sub.output());
    bench.plugIn(0x1001);
    window->startButton()->click();
    ASSERT_TRUE(clock.advanceUntil([&] { return !window->stopButton()->isEnabled(); }, 20000))
        << qPrintable(window->progressLabel()->text());

    // Both messages must be there before the list is copied, as the checks below index it without
    // asking its size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sub.messages().size() >= 2; }, 5000))
        << qPrintable(sub.output());
    const QList<SubscriberProcess::Message> messages = sub.messages();
    EXPECT_EQ(messages[0].topic, "plant/kt70/1001/record");
    EXPECT_EQ(messages[1].topic, "plant/kt70/1001/history");
    const QJsonObject event = QJsonDocument::fromJson(messages[1].payload).object();
    EXPECT_EQ(event["kind"].toString(), QStringLiteral("batch-configured"));
    // The payload carries the ID as a number, 4097, where the topic has the hex text 1001.
    EXPECT_EQ(event["module_id"].toInt(), 0x1001);
    EXPECT_EQ(event["verdict"].toString(), QStringLiteral("PASS"));
    // Every writable value as found, the profile's one as written and read back.
    QJsonObject offset;
    // The entry is found by name, not by position. If it were missing, the object would stay
    // empty, its numbers would read as 0 and the checks for 0.5 would fail.
    for (const QJsonValue& v : event["values"].toArray())
        if (v["param"].toString() == QLatin1String("offset1"))
            offset = v.toObject();
    EXPECT_DOUBLE_EQ(offset["written"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(offset["read_back"].toDouble(), 0.5);
    // The database is new for each test, so this is its first event.
    EXPECT_EQ(event["seq"].toInt(), 1);
}

TEST_F(BatchMqtt, SettingsThatOthersMayReadKeepTheBatchFromStarting)
{
    // Differs from the other tests' permissions by the group's read bit alone.
    writeSettings(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    bench.plugIn(0x1001);
    window->startButton()->click();
    // Gives a wrongly started batch the time to reach the module, so that the empty list of writes
    // below means something.
    clock.advance(5000);
    EXPECT_EQ(window->verdictLabel()->text(), QStringLiteral("无法发布"));
    EXPECT_TRUE(window->units().isEmpty());
    EXPECT_TRUE(line.writes().empty()) << "a module was touched although its record could not be published";
}

} // namespace
