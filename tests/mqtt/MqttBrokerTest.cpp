// The publisher against Debian's mosquitto on a free port of 127.0.0.1, on Qt's own timers, with
// mosquitto_sub as the witness of what reached the broker. Waits are bounded; none is a fixed sleep.
#include "base/QtClock.h"
#include "mqtt/MqttMessages.h"
#include "mqtt/MqttPublisher.h"
#include "tests/mqtt/MosquittoBroker.h"
#include "tests/mqtt/SubscriberProcess.h"
#include "tests/support/VirtualClock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/prctl.h>

using namespace std::chrono;

namespace {

constexpr milliseconds kWait{5000};

class MqttBrokerTest : public ::testing::Test {
protected:
    void SetUp() override { startBroker(); }

    void startBroker()
    {
        ASSERT_TRUE(broker.start()) << qPrintable(broker.errorString());
        settings = broker.settings();
    }

    static MqttReading reading(const QString& module, const QString& name, double value)
    {
        return {
            module, name, value, "°C", std::isfinite(value) ? "ok" : "fault", QDateTime::currentDateTime()};
    }

    static bool waitConnected(MqttPublisher& publisher, bool connected = true)
    {
        return QTest::qWaitFor([&] { return publisher.isConnected() == connected; }, int(kWait.count()));
    }

    static QJsonObject json(const QByteArray& payload) { return QJsonDocument::fromJson(payload).object(); }

    static QList<qint64> sequenceNumbers(const QList<SubscriberProcess::Message>& messages)
    {
        QList<qint64> seqs;
        for (const SubscriberProcess::Message& m : messages)
            seqs << json(m.payload)["seq"].toInteger();
        return seqs;
    }

    // QoS 1 delivers at least once: the witness's own session may have a message again after a
    // broker restart. What counts is the order in which each number first arrived.
    static QList<qint64> firstArrivals(const QList<qint64>& seqs)
    {
        QList<qint64> first;
        for (qint64 seq : seqs) {
            if (!first.contains(seq))
                first << seq;
        }
        return first;
    }

    static QList<qint64> range(qint64 from, qint64 to)
    {
        QList<qint64> r;
        for (qint64 n = from; n <= to; ++n)
            r << n;
        return r;
    }

    QtClock clock;
    MosquittoBroker broker;
    MqttSettings settings;
};

TEST_F(MqttBrokerTest, ReadingsAndRecordsArriveAsJsonOnTheirTopics)
{
    SubscriberProcess sub;
    ASSERT_TRUE(sub.start(broker.port(), "plant/#")) << qPrintable(sub.output());
    MqttPublisher publisher(clock, settings);
    publisher.start();
    ASSERT_TRUE(waitConnected(publisher));

    publisher.publishReading(reading("5A3C", "ch1", 25.3));
    publisher.publishReading(reading("5A3C", "ch2", NAN));
    publisher.publishReading(reading("77B0", "ch1", -3.25));
    publisher.publishReading(reading("5A3C", "ch1", 25.4));
    publisher.publishRecord("5A3C", {{"serial", "U0042"}, {"result", "pass"}});
    ASSERT_TRUE(sub.waitFor("plant/5A3C/record",
                            MqttMessages::recordPayload("5A3C", {{"serial", "U0042"}, {"result", "pass"}}, 1),
                            kWait))
        << qPrintable(sub.output());

    EXPECT_TRUE(sub.waitFor("plant/bench/bench-test/status", "online", kWait));
    const QList<SubscriberProcess::Message> ch1 = sub.messagesOn("plant/5A3C/ch1");
    ASSERT_EQ(ch1.size(), 2) << qPrintable(sub.output());
    const QJsonObject first = json(ch1[0].payload);
    EXPECT_EQ(first["module"].toString(), "5A3C");
    EXPECT_EQ(first["reading"].toString(), "ch1");
    EXPECT_EQ(first["value"].toDouble(), 25.3);
    EXPECT_EQ(first["unit"].toString(), "°C");
    EXPECT_EQ(first["outcome"].toString(), "ok");
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)")
                    .match(first["time"].toString())
                    .hasMatch())
        << qPrintable(first["time"].toString());
    EXPECT_EQ(sequenceNumbers(ch1), (QList<qint64>{1, 3}));
    EXPECT_FALSE(ch1[0].retained);

    const QList<SubscriberProcess::Message> fault = sub.messagesOn("plant/5A3C/ch2");
    ASSERT_EQ(fault.size(), 1);
    EXPECT_TRUE(json(fault[0].payload)["value"].isNull());
    EXPECT_EQ(json(fault[0].payload)["outcome"].toString(), "fault");
    EXPECT_EQ(json(fault[0].payload)["seq"].toInteger(), 2);
    ASSERT_EQ(sub.messagesOn("plant/77B0/ch1").size(), 1);
    EXPECT_EQ(json(sub.messagesOn("plant/77B0/ch1")[0].payload)["seq"].toInteger(), 1);
    // Everything the broker acknowledged has left the queue.
    EXPECT_TRUE(QTest::qWaitFor([&] { return publisher.queue().size() == 0; }, int(kWait.count())));
}

TEST_F(MqttBrokerTest, RetainedStatusReachesALateSubscriber)
{
    MqttPublisher publisher(clock, settings);
    publisher.start();
    ASSERT_TRUE(waitConnected(publisher));
    publisher.publishReading(reading("5A3C", "ch1", 25.3));
    publisher.publishReading(reading("5A3C", "ch2", 24.9));
    publisher.publishStatus("5A3C", true);

    SubscriberProcess late;
    ASSERT_TRUE(late.start(broker.port(), "plant/+/status")) << qPrintable(late.output());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !late.messagesOn("plant/5A3C/status").isEmpty(); }, int(kWait.count())))
        << qPrintable(late.output());
    const SubscriberProcess::Message status = late.messagesOn("plant/5A3C/status").front();
    EXPECT_TRUE(status.retained);
    const QJsonObject s = json(status.payload);
    EXPECT_TRUE(s["online"].toBool());
    EXPECT_EQ(s["values"]["ch1"]["value"].toDouble(), 25.3);
    EXPECT_EQ(s["values"]["ch2"]["value"].toDouble(), 24.9);

    SubscriberProcess bench;
    ASSERT_TRUE(bench.start(broker.port(), "plant/bench/+/status")) << qPrintable(bench.output());
    ASSERT_TRUE(bench.waitFor("plant/bench/bench-test/status", "online", kWait));
    EXPECT_TRUE(bench.messages().front().retained);

    // A monitor that stops leaves its modules and the bench marked offline for whoever looks next.
    publisher.stop();
    SubscriberProcess afterStop;
    ASSERT_TRUE(afterStop.start(broker.port(), "plant/#")) << qPrintable(afterStop.output());
    ASSERT_TRUE(afterStop.waitFor("plant/bench/bench-test/status", "offline", kWait))
        << qPrintable(afterStop.output());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !afterStop.messagesOn("plant/5A3C/status").isEmpty(); },
                                int(kWait.count())));
    EXPECT_FALSE(json(afterStop.messagesOn("plant/5A3C/status").front().payload)["online"].toBool());
}

TEST_F(MqttBrokerTest, LastWillMarksTheBenchOfflineWhenThePublisherDies)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mqtt.ini");
    ASSERT_TRUE(broker.writeToolSettings(path, "doomed", "plant", QFile::ReadOwner | QFile::WriteOwner));
    SubscriberProcess sub;
    ASSERT_TRUE(sub.start(broker.port(), "plant/bench/doomed/status")) << qPrintable(sub.output());

    QProcess child;
    child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    child.start(QStringLiteral(KT70_MQTT_CHILD), {path});
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.canReadLine(); }, int(kWait.count())))
        << child.readAllStandardError().constData();
    EXPECT_EQ(child.readLine().trimmed(), "connected");
    ASSERT_TRUE(sub.waitFor("plant/bench/doomed/status", "online", kWait));

    // SIGKILL: no code of the publisher runs, only the kernel closes its socket.
    ::kill(pid_t(child.processId()), SIGKILL);
    EXPECT_TRUE(sub.waitFor("plant/bench/doomed/status", "offline", kWait)) << qPrintable(sub.output());
    child.waitForFinished(int(kWait.count()));

    SubscriberProcess late;
    ASSERT_TRUE(late.start(broker.port(), "plant/bench/doomed/status"));
    ASSERT_TRUE(late.waitFor("plant/bench/doomed/status", "offline", kWait)) << "the will is retained";
    EXPECT_TRUE(late.messages().front().retained);
}

TEST_F(MqttBrokerTest, QueuedReadingsFollowABrokerRestartInOrder)
{
    SubscriberProcess sub;
    ASSERT_TRUE(sub.start(broker.port(), "plant/5A3C/ch1")) << qPrintable(sub.output());
    MqttPublisher publisher(clock, settings);
    publisher.start();
    ASSERT_TRUE(waitConnected(publisher));
    for (int n = 1; n <= 5; ++n)
        publisher.publishReading(reading("5A3C", "ch1", n));
    ASSERT_TRUE(sub.waitForMessages(5, kWait));
    // All acknowledged before the broker goes; one still in flight would come twice (at least once).
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.queue().size() == 0; }, int(kWait.count())));

    ASSERT_TRUE(broker.stop());
    ASSERT_TRUE(waitConnected(publisher, false));
    for (int n = 6; n <= 25; ++n)
        publisher.publishReading(reading("5A3C", "ch1", n));
    EXPECT_EQ(publisher.queue().size(), 20);

    ASSERT_TRUE(broker.start()) << qPrintable(broker.errorString());
    ASSERT_TRUE(waitConnected(publisher));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstArrivals(sequenceNumbers(sub.messages())).size() == 25; },
                                int(kWait.count())))
        << qPrintable(sub.output());
    EXPECT_EQ(firstArrivals(sequenceNumbers(sub.messages())), range(1, 25));
    EXPECT_EQ(publisher.queue().dropped(), 0u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return publisher.queue().size() == 0; }, int(kWait.count())));
}

TEST_F(MqttBrokerTest, OverflowDropsTheOldestAndPublishesTheCount)
{
    settings.queueCapacity = 10;
    SubscriberProcess sub;
    ASSERT_TRUE(sub.start(broker.port(), "plant/#")) << qPrintable(sub.output());
    MqttPublisher publisher(clock, settings);
    publisher.start();
    ASSERT_TRUE(waitConnected(publisher));

    ASSERT_TRUE(broker.stop());
    ASSERT_TRUE(waitConnected(publisher, false));
    for (int n = 1; n <= 25; ++n)
        publisher.publishReading(reading("5A3C", "ch1", n));
    EXPECT_EQ(publisher.queue().dropped(), 15u);

    ASSERT_TRUE(broker.start()) << qPrintable(broker.errorString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sub.messagesOn("plant/bench/bench-test/dropped").isEmpty(); },
                                int(kWait.count())))
        << qPrintable(sub.output());
    const QJsonObject dropped = json(sub.messagesOn("plant/bench/bench-test/dropped").front().payload);
    EXPECT_EQ(dropped["dropped"].toInteger(), 15);
    EXPECT_EQ(dropped["bench"].toString(), "bench-test");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return firstArrivals(sequenceNumbers(sub.messagesOn("plant/5A3C/ch1"))).size() >= 10; },
        int(kWait.count())));
    // The newest ten were kept; the gap before them is the fifteen dropped.
    EXPECT_EQ(firstArrivals(sequenceNumbers(sub.messagesOn("plant/5A3C/ch1"))), range(16, 25));
}

TEST_F(MqttBrokerTest, PasswordFileAdmitsTheRightCredentialsOnly)
{
    ASSERT_TRUE(broker.stop());
    broker.setUsers({{"bench7", "right-horse"}});
    startBroker();
    SubscriberProcess sub;
    ASSERT_TRUE(sub.start(broker.port(), "plant/#", {"-u", "bench7", "-P", "right-horse"}))
        << qPrintable(sub.output());

    settings.username = "bench7";
    settings.password = "wrong-battery";
    MqttPublisher refused(clock, settings);
    QList<MqttFailure> problems;
    QObject::connect(&refused, &MqttPublisher::problem, [&](const MqttFailure& f) { problems << f; });
    refused.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !problems.isEmpty(); }, int(kWait.count())));
    EXPECT_EQ(problems.front().error, MqttError::ConnectRefused) << qPrintable(describe(problems.front()));
    EXPECT_FALSE(describe(problems.front()).contains("battery"));
    EXPECT_FALSE(refused.isConnected());
    refused.stop();

    settings.password = "right-horse";
    MqttPublisher admitted(clock, settings);
    admitted.start();
    ASSERT_TRUE(waitConnected(admitted));
    admitted.publishReading(reading("5A3C", "ch1", 25.3));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sub.messagesOn("plant/5A3C/ch1").size() == 1; }, int(kWait.count())));
}

} // namespace

namespace {

// The reconnect waits on the virtual clock, the socket on Qt's event loop: attempts while the broker
// is down are refused inside the call, so each is seen at its virtual moment.
TEST(MqttBrokerBackoff, AcceptedConnectionStartsTheWaitsAgain)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << qPrintable(broker.errorString());
    VirtualClock clock;
    MqttPublisher publisher(clock, broker.settings()); // waits of 100 ms doubling to 400 ms
    QList<qint64> failures;
    QObject::connect(&publisher, &MqttPublisher::problem,
                     [&](const MqttFailure&) { failures << clock.now(); });
    auto connectedWithin = [&](bool connected) {
        return QTest::qWaitFor([&] { return publisher.isConnected() == connected; }, int(kWait.count()));
    };
    publisher.start();
    ASSERT_TRUE(connectedWithin(true));

    ASSERT_TRUE(broker.stop());
    ASSERT_TRUE(connectedWithin(false));
    clock.advance(1000); // attempts at 100, 300, 700 after the loss, all refused
    EXPECT_EQ(failures, (QList<qint64>{0, 100, 300, 700}));

    ASSERT_TRUE(broker.start()) << qPrintable(broker.errorString());
    clock.advance(100); // the next attempt, 400 ms after the last, reaches the broker
    ASSERT_TRUE(connectedWithin(true));
    failures.clear();
    const qint64 back = clock.now();
    ASSERT_TRUE(broker.stop());
    ASSERT_TRUE(connectedWithin(false));
    clock.advance(150);
    // The first retry after a good connection comes after the shortest wait again, not the longest.
    EXPECT_EQ(failures, (QList<qint64>{back, back + 100}));
}

} // namespace
