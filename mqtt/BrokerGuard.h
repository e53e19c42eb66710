#pragma once

#include "mqtt/IncomingPackets.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// Stands between libmosquitto and a broker reached without TLS. libmosquitto takes a packet's declared
// length on trust and allocates the packet whole before its body comes, and it reads on until the
// socket is empty: one PUBLISH declaring 256 MiB, or a stream of random bytes, cost hundreds of
// megabytes and stalled the event loop. So libmosquitto connects to a port of 127.0.0.1 that this
// object listens on; every byte is passed on either way, but what the broker sends goes through
// IncomingPackets first, and a broker that breaks the bounds is cut off, with failure() saying what it
// did. At most a few buffers of 16 KiB are held either way.
class BrokerGuard : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kChunk = 16 * 1024;
    // libmosquitto is slower than the broker: reading from the broker waits past this much unsent.
    static constexpr qsizetype kMaxPending = 256 * 1024;

    BrokerGuard(QString host, quint16 port, quint32 maxPacket, QObject* parent = nullptr);
    ~BrokerGuard() override;

    // Connects to the broker as libmosquitto would, in the call, and listens for libmosquitto: the local
    // port, or 0 with failure().
    quint16 open();
    const QString& failure() const { return m_failure; }
    // Passes on what libmosquitto wrote last (the statuses and DISCONNECT of a close) and closes both
    // sides; waits at most kFinishMs for the broker to take it.
    void finish();
    static constexpr int kFinishMs = 500;
    // The broker's CONNACK has been seen: a fault after it ends a connection, not an attempt.
    bool brokerAccepted() const { return m_incoming.connacked(); }

signals:
    // failure() is set and both sides are closed.
    void broken();

private:
    void onAccept();
    void onBrokerWritable();
    void onBrokerReadable();
    void onClientReadable();
    void onClientWritable();
    bool sendTo(int fd, QByteArray& pending, QSocketNotifier* writeNotifier);
    void breakOff(const QString& why);
    void closeAll();

    QString m_host;
    quint16 m_port;
    IncomingPackets m_incoming;
    int m_listen = -1;
    int m_client = -1;
    int m_broker = -1;
    QByteArray m_toBroker;
    QByteArray m_toClient;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    std::unique_ptr<QSocketNotifier> m_clientRead;
    std::unique_ptr<QSocketNotifier> m_clientWrite;
    std::unique_ptr<QSocketNotifier> m_brokerRead;
    std::unique_ptr<QSocketNotifier> m_brokerWrite;
    QString m_failure;
};
