#include "mqtt/MessageQueue.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

MessageQueue::Message reading(int n)
{
    return {"r", QByteArray::number(n), MessageQueue::Kind::Reading};
}

MessageQueue::Message record(int n)
{
    return {"u", "rec" + QByteArray::number(n), MessageQueue::Kind::Record};
}

// Payloads of the messages in queue order, as they would go out now.
QList<QByteArray> drain(MessageQueue& q)
{
    QList<QByteArray> out;
    int mid = 1000;
    while (const MessageQueue::Message* next = q.nextWaiting()) {
        out << next->payload;
        q.markInFlight(++mid);
    }
    for (int m = 1001; m <= mid; ++m)
        q.acknowledge(m);
    return out;
}

TEST(MessageQueue, FullQueueDropsOldestReadingsAndCountsThem)
{
    MessageQueue q(3);
    for (int n = 1; n <= 5; ++n)
        q.push(reading(n));
    EXPECT_EQ(q.size(), 3);
    EXPECT_EQ(q.dropped(), 2u);
    EXPECT_EQ(drain(q), (QList<QByteArray>{"3", "4", "5"}));
    EXPECT_EQ(q.size(), 0);
}

TEST(MessageQueue, RecordsOutliveReadings)
{
    MessageQueue q(3);
    q.push(record(1));
    q.push(reading(1));
    q.push(record(2));
    q.push(reading(2)); // pushes out reading 1, not the older record
    q.push(record(3));  // pushes out reading 2
    EXPECT_EQ(drain(q), (QList<QByteArray>{"rec1", "rec2", "rec3"}));
    q.push(record(4));
    q.push(record(5));
    q.push(record(6));
    q.push(record(7)); // only records left: the oldest of them goes
    EXPECT_EQ(drain(q), (QList<QByteArray>{"rec5", "rec6", "rec7"}));
    EXPECT_EQ(q.dropped(), 3u);
}

TEST(MessageQueue, InFlightMessagesStayUntilAcknowledged)
{
    MessageQueue q(3);
    q.push(reading(1));
    q.push(reading(2));
    q.markInFlight(11);
    q.markInFlight(12);
    EXPECT_EQ(q.nextWaiting(), nullptr);
    q.push(reading(3));
    q.push(reading(4)); // 1 and 2 are on the wire: the waiting 3 gives way
    EXPECT_EQ(q.dropped(), 1u);
    ASSERT_NE(q.nextWaiting(), nullptr);
    EXPECT_EQ(q.nextWaiting()->payload, "4");

    EXPECT_FALSE(q.acknowledge(99));
    EXPECT_TRUE(q.acknowledge(12)); // out of order
    EXPECT_EQ(q.inFlight(), 1);
    EXPECT_FALSE(q.acknowledge(12));
    EXPECT_TRUE(q.acknowledge(11));
    EXPECT_EQ(drain(q), (QList<QByteArray>{"4"}));
}

TEST(MessageQueue, NewcomerIsDroppedWhenEverythingIsInFlight)
{
    MessageQueue q(2);
    q.push(reading(1));
    q.push(reading(2));
    q.markInFlight(1);
    q.markInFlight(2);
    q.push(reading(3));
    EXPECT_EQ(q.size(), 2);
    EXPECT_EQ(q.dropped(), 1u);
    EXPECT_EQ(q.nextWaiting(), nullptr);
}

TEST(MessageQueue, LostConnectionSendsUnacknowledgedAgainInOrder)
{
    MessageQueue q(10);
    for (int n = 1; n <= 4; ++n)
        q.push(reading(n));
    q.markInFlight(1);
    q.markInFlight(2);
    q.markInFlight(3);
    q.acknowledge(2);
    q.requeueInFlight();
    EXPECT_EQ(q.inFlight(), 0);
    EXPECT_FALSE(q.acknowledge(1)); // an id of the old connection means nothing now
    EXPECT_EQ(drain(q), (QList<QByteArray>{"1", "3", "4"}));
}

} // namespace
