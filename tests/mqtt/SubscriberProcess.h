#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <chrono>

// mosquitto_sub (Debian's mosquitto-clients) as an independent witness of what reached the broker.
// It subscribes with QoS 1 under a client id and session of its own, so that it reconnects by itself
// after a broker restart and the broker keeps what arrived meanwhile.
class SubscriberProcess {
public:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        bool retained = false;
    };

    SubscriberProcess();
    ~SubscriberProcess();

    // Starts it and waits for the broker's SUBACK.
    bool start(quint16 port, const QString& pattern, const QStringList& extraArguments = {},
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Waits until at least count messages have come, or the timeout.
    bool waitForMessages(int count, std::chrono::milliseconds timeout);
    // Waits for a message on topic whose payload is payload.
    bool waitFor(const QByteArray& topic, const QByteArray& payload, std::chrono::milliseconds timeout);

    QList<Message> messages();
    QList<Message> messagesOn(const QByteArray& topic);
    QString output() const { return m_log; }

private:
    void readLines();

    QProcess m_process;
    QByteArray m_pending;
    QString m_log;
    bool m_subscribed = false;
    QList<Message> m_messages;
};
