#pragma once

#include <QByteArray>
#include <deque>

// Messages on their way to the broker, oldest first, until the broker has acknowledged them (QoS 1
// PUBACK). The messages at the front have been handed to the connection ("in flight"); the rest wait.
// A lost connection sends every unacknowledged message again, in the order it was queued.
//
// The queue is bounded: a message that finds it full pushes out the oldest waiting reading. Unit
// records are never pushed out by readings; only when nothing but records wait does the oldest of
// them go. Every message pushed out is counted.
class MessageQueue {
public:
    enum class Kind { Reading, Record };
    struct Message {
        QByteArray topic;
        QByteArray payload;
        Kind kind = Kind::Reading;
        int mid = 0; // the connection's message id while in flight
    };

    explicit MessageQueue(int capacity);

    void push(Message message);
    // The oldest message not yet in flight, or null.
    const Message* nextWaiting() const;
    // That message has been handed to the connection under mid.
    void markInFlight(int mid);
    // The broker acknowledged mid: the message leaves the queue. False for an unknown mid.
    bool acknowledge(int mid);
    // The connection went: nothing is in flight any more.
    void requeueInFlight();

    int size() const { return int(m_messages.size()); }
    int inFlight() const { return m_inFlight; }
    int capacity() const { return m_capacity; }
    quint64 dropped() const { return m_dropped; }

private:
    bool dropOldest(Kind kind);

    std::deque<Message> m_messages;
    int m_capacity;
    int m_inFlight = 0; // the first m_inFlight messages
    quint64 m_dropped = 0;
};
