// The publisher's own timing on the virtual clock. No broker listens on the port, and a connect to a
// closed port of 127.0.0.1 is refused at once, so every attempt fails inside the call that makes it
// and the test sees each one at the virtual moment it was made.
#include "mqtt/MqttPublisher.h"
#include "mqtt/ReconnectBackoff.h"
#include "tests/mqtt/MosquittoBroker.h"
#include "tests/support/VirtualClock.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

TEST(ReconnectBackoff, DoublesUpToTheCapAndStartsAgain)
{
    ReconnectBackoff b(milliseconds(250), milliseconds(1500));
    QList<qint64> waits;
    for (int i = 0; i < 6; ++i)
        waits << b.next().count();
    EXPECT_EQ(waits, (QList<qint64>{250, 500, 1000, 1500, 1500, 1500}));
    b.reset();
    EXPECT_EQ(b.next().count(), 250);
}

class PublisherWithoutBroker : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.port = MosquittoBroker::freePort();
        ASSERT_NE(settings.port, 0);
        settings.benchName = "b1";
        settings.topicPrefix = "plant";
        settings.queueCapacity = 5;
        settings.reconnectMin = milliseconds(100);
        settings.reconnectMax = milliseconds(800);
    }

    MqttReading reading(int n) const
    {
        return {"5A3C", "ch1", double(n), "°C", "ok", QDateTime::currentDateTime()};
    }

    VirtualClock clock;
    MqttSettings settings;
};

TEST_F(PublisherWithoutBroker, RetriesWithDoublingWaitsUpToTheCap)
{
    MqttPublisher publisher(clock, settings);
    QList<qint64> attempts;
    QList<MqttFailure> failures;
    QObject::connect(&publisher, &MqttPublisher::problem, [&](const MqttFailure& f) {
        attempts << clock.now();
        failures << f;
    });
    publisher.start();
    clock.advance(4000);
    // 0, then waits of 100, 200, 400, 800, 800, ...
    EXPECT_EQ(attempts, (QList<qint64>{0, 100, 300, 700, 1500, 2300, 3100, 3900}));
    ASSERT_FALSE(failures.isEmpty());
    EXPECT_EQ(failures.front().error, MqttError::ConnectFailed);
    EXPECT_TRUE(describe(failures.front()).contains(QString::number(settings.port)))
        << qPrintable(describe(failures.front()));
    EXPECT_FALSE(publisher.isConnected());

    publisher.stop();
    const int before = int(attempts.size());
    clock.advance(5000);
    EXPECT_EQ(attempts.size(), before) << "attempts after stop()";
}

TEST_F(PublisherWithoutBroker, ReadingsWaitAndTheOldestGiveWay)
{
    MqttPublisher publisher(clock, settings);
    publisher.start();
    for (int n = 1; n <= 8; ++n) {
        publisher.publishReading(reading(n));
        clock.advance(100);
    }
    EXPECT_EQ(publisher.queue().size(), 5);
    EXPECT_EQ(publisher.queue().dropped(), 3u);
    // What waits is readings 4 to 8 with their sequence numbers: the gap says what went.
    const MessageQueue::Message* next = publisher.queue().nextWaiting();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(QJsonDocument::fromJson(next->payload)["seq"].toInteger(), 4);
    EXPECT_EQ(QJsonDocument::fromJson(next->payload)["value"].toDouble(), 4.0);
}

TEST_F(PublisherWithoutBroker, SequenceNumbersCountPerModule)
{
    MqttPublisher publisher(clock, settings);
    MqttReading other = reading(1);
    other.moduleId = "77B0";
    publisher.publishReading(reading(1));
    publisher.publishReading(other);
    publisher.publishReading(reading(2));
    QList<qint64> seqs;
    // Nothing is in flight without a broker: mark each as sent to walk the queue.
    MessageQueue copy = publisher.queue();
    int mid = 0;
    while (const MessageQueue::Message* m = copy.nextWaiting()) {
        seqs << QJsonDocument::fromJson(m->payload)["seq"].toInteger();
        copy.markInFlight(++mid);
    }
    EXPECT_EQ(seqs, (QList<qint64>{1, 1, 2}));
}

} // namespace
