// "发布到 MQTT" in the trend window: the run's polls reach a real broker (Debian's mosquitto on a free
// port of 127.0.0.1) as the same readings kt70ctl's monitor publishes, and settings that others may read
// keep the run from starting. The module is scripted on the virtual clock; the broker is real, so the
// waits for it are bounded, never fixed sleeps.
#include "tests/mqtt/MosquittoBroker.h"
#include "tests/mqtt/SubscriberProcess.h"
#include "tests/trend/TrendRig.h"
#include "trend/window/TrendWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Each test gets its own broker, temporary folder and scripted module. Two kinds of time run side
// by side: the polls move only with rig.runUntil, while the broker and the subscriber need real
// time, which QTest::qWaitFor gives them. During such a wait the virtual clock stands still, so no
// further poll comes due.
class TrendMqttTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a broker.
    // The services are only filled in at this point; the window that takes them is made later,
    // which lets a test add to them first.
    void SetUp() override
    {
        ASSERT_TRUE(broker.start()) << qPrintable(broker.errorString());
        services.settings = &settings;
        services.recordFolder = dir.filePath(QStringLiteral("Documents"));
        services.mqttSettingsPath = dir.filePath(QStringLiteral("mqtt.ini"));
    }
    // Writes the settings with the topic prefix plant/kt70 that the tests subscribe under. The
    // permissions are the caller's choice because the window's decision to start depends on them.
    // Call it before the start button is clicked.
    void writeMqttSettings(QFile::Permissions permissions)
    {
        ASSERT_TRUE(broker.writeToolSettings(services.mqttSettingsPath, "bench7", "plant/kt70", permissions));
    }
    // Makes the window from the services as they are now, so later changes to them may come too
    // late. All three channel boxes are set, leaving CH1 as the one reading published, once a
    // second.
    void startPublishingRun()
    {
        window = std::make_unique<TrendWindow>(rig.clock, rig, services);
        window->findChild<QCheckBox*>(QStringLiteral("checkCh1"))->setChecked(true);
        window->findChild<QCheckBox*>(QStringLiteral("checkCh2"))->setChecked(false);
        window->findChild<QCheckBox*>(QStringLiteral("checkModuleTemp"))->setChecked(false);
        window->findChild<QDoubleSpinBox*>(QStringLiteral("spinInterval"))->setValue(1.0);
        window->findChild<QCheckBox*>(QStringLiteral("checkMqtt"))->setChecked(true);
        window->findChild<QPushButton*>(QStringLiteral("cmdStart"))->click();
    }

    // The order of the members matters: settings takes its path from dir, and window comes last so
    // that it is destroyed first, while the clock, line and settings it was given still exist.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("kt70tool.ini")), QSettings::IniFormat};
    MosquittoBroker broker;
    TrendRig rig;
    TrendWindow::Services services;
    std::unique_ptr<TrendWindow> window;
};

TEST_F(TrendMqttTest, EveryPollIsPublishedUnderTheModulesIdInOrder)
{
    writeMqttSettings(QFile::ReadOwner | QFile::WriteOwner);
    SubscriberProcess sub;
    // The subscriber listens before the run starts, since a reading published earlier would not
    // reach it.
    ASSERT_TRUE(sub.start(broker.port(), QStringLiteral("plant/kt70/#"))) << qPrintable(sub.output());
    startPublishingRun();
    ASSERT_TRUE(rig.lent);
    rig.runUntil(500); // the module's ID, then the first poll
    const auto* state = window->findChild<QLabel*>(QStringLiteral("labelMqttState"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->text().contains(QStringLiteral("已连接")); }, 5000))
        << qPrintable(state->text());
    rig.runUntil(3500); // polls at 1, 2 and 3 s
    // Planned from 3.5 s, between two polls, so the poll at 3 s keeps its normal answer and the
    // one at 4 s is the first to get none.
    rig.plan(rig.clock.now(), TrendRig::Answer::Silent);
    rig.runUntil(4500); // one miss: the module goes offline

    // The topic carries the ID in hexadecimal: 23100 is 90 × 256 + 60, which is 5A3C.
    const QByteArray topic = "plant/kt70/5A3C/ch1"; // ID 23100
    // Five messages are the polls at 0, 1, 2 and 3 s with a value and the one at 4 s without.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sub.messagesOn(topic).size() >= 5; }, 5000))
        << qPrintable(sub.output());
    const QList<SubscriberProcess::Message> readings = sub.messagesOn(topic);
    for (int i = 0; i < 5; ++i) {
        const QJsonObject m = QJsonDocument::fromJson(readings[i].payload).object();
        // Sequence numbers start at 1, so the message at index 0 must carry 1 and the miss at
        // index 4 must carry 5. A lost, doubled or swapped message breaks this.
        EXPECT_EQ(m["seq"].toInteger(), i + 1) << qPrintable(readings[i].payload);
        EXPECT_EQ(m["module"].toString(), QStringLiteral("5A3C"));
        EXPECT_EQ(m["reading"].toString(), QStringLiteral("ch1"));
        if (i < 4) {
            EXPECT_DOUBLE_EQ(m["value"].toDouble(), 25.3) << qPrintable(readings[i].payload);
            EXPECT_EQ(m["outcome"].toString(), QStringLiteral("ok"));
        } else {
            // isNull is false for a key that is absent, so the miss must carry the key "value"
            // with an explicit null.
            EXPECT_TRUE(m["value"].isNull()) << "a miss is never sent as a value";
            EXPECT_EQ(m["outcome"].toString(), QStringLiteral("no-reply"));
        }
    }
    // The retained status follows the module: online with the first poll, offline at the miss.
    const QByteArray status = "plant/kt70/5A3C/status";
    // Having subscribed before the first publication, the subscriber sees both changes. One that
    // came later would get only the last retained status.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sub.messagesOn(status).size() >= 2; }, 5000));
    EXPECT_TRUE(QJsonDocument::fromJson(sub.messagesOn(status).front().payload).object()["online"].toBool());
    EXPECT_FALSE(QJsonDocument::fromJson(sub.messagesOn(status).back().payload).object()["online"].toBool());
}

TEST_F(TrendMqttTest, SettingsThatOthersMayReadKeepTheRunFromStarting)
{
    // The right of others to read is the one difference from the settings that the publishing test
    // starts with.
    writeMqttSettings(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    startPublishingRun();
    // The settings must be checked before the line is borrowed, or a run that cannot start would
    // still take the port away from the main window.
    EXPECT_EQ(rig.borrows, 0) << "the port was taken although the run could not publish";
    EXPECT_FALSE(window->run().active());
    EXPECT_TRUE(window->noteText().contains(QStringLiteral("MQTT"))) << qPrintable(window->noteText());
}

} // namespace

TEST_F(TrendMqttTest, AJudgedSoakRunsHistoryEventFollowsItsReadings)
{
    writeMqttSettings(QFile::ReadOwner | QFile::WriteOwner);
    // Has to be set before the window is made, as the constructor is what receives the services.
    services.historyPath = dir.filePath(QStringLiteral("units.sqlite"));
    SubscriberProcess sub;
    ASSERT_TRUE(sub.start(broker.port(), QStringLiteral("plant/kt70/5A3C/#"))) << qPrintable(sub.output());
    // Built by hand instead of with startPublishingRun, which clicks start at once and leaves no
    // moment to set the soak controls.
    window = std::make_unique<TrendWindow>(rig.clock, rig, services);
    window->findChild<QCheckBox*>(QStringLiteral("checkCh1"))->setChecked(true);
    window->findChild<QCheckBox*>(QStringLiteral("checkCh2"))->setChecked(false);
    window->findChild<QCheckBox*>(QStringLiteral("checkModuleTemp"))->setChecked(false);
    window->findChild<QDoubleSpinBox*>(QStringLiteral("spinInterval"))->setValue(1.0);
    window->findChild<QGroupBox*>(QStringLiteral("groupSoak"))->setChecked(true);
    window->findChild<QDoubleSpinBox*>(QStringLiteral("spinDuration"))->setValue(0.1); // 6 s
    window->findChild<QCheckBox*>(QStringLiteral("checkMqtt"))->setChecked(true);
    window->findChild<QPushButton*>(QStringLiteral("cmdStart"))->click();
    // Stops between the first poll and the second, so that the connection is up long before the
    // run ends at 6 s.
    rig.runUntil(500);
    const auto* state = window->findChild<QLabel*>(QStringLiteral("labelMqttState"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->text().contains(QStringLiteral("已连接")); }, 5000))
        << qPrintable(state->text());
    rig.runUntil(12000);
    ASSERT_EQ(window->run().state(), TrendRun::State::Ended);

    const QByteArray topic = "plant/kt70/5A3C/history";
    ASSERT_TRUE(QTest::qWaitFor([&] { return sub.messagesOn(topic).size() >= 1; }, 5000))
        << qPrintable(sub.output());
    const QJsonObject event = QJsonDocument::fromJson(sub.messagesOn(topic).front().payload).object();
    EXPECT_EQ(event["kind"].toString(), QStringLiteral("soak-run"));
    EXPECT_EQ(event["module_id"].toInt(), 23100);
    EXPECT_EQ(event["verdict"].toString(), QStringLiteral("PASS"));
    EXPECT_EQ(event["file"].toObject()["path"].toString(), window->run().recordPath());
    // After the last reading: the same queue, in order.
    const QList<SubscriberProcess::Message> all = sub.messages();
    // -1 stands for not found. The loop goes through the messages in order of arrival and
    // overwrites, so each index ends at the last match.
    qsizetype lastReading = -1, history = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].topic.endsWith("/ch1"))
            lastReading = i;
        if (all[i].topic == topic)
            history = i;
    }
    // Without this check a run that published no readings would pass, as any history index is
    // greater than -1.
    ASSERT_GE(lastReading, 0) << qPrintable(sub.output());
    EXPECT_GT(history, lastReading);
}
