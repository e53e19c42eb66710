// MqttLink against a "broker" that is none: a socket server of the test's own on 127.0.0.1 that
// answers a CONNECT with an oversized PUBLISH, with random bytes, or not at all.
#include "mqtt/MqttLink.h"
#include "tests/support/VirtualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

enum class Behaviour { HugePublish, Garbage, Silent };

// Resident memory of this process, from /proc.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages: 1200 pages of 4096 bytes make 4,915,200 bytes. A
    // result of -1 means that the figure could not be read.
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

// Lives in the same thread as the link under test, so it accepts and answers only while the test
// runs the event loop. It gives one answer in its lifetime, whatever number of connections it
// sees.
class FakeBroker : public QObject {
public:
    explicit FakeBroker(Behaviour behaviour) : m_behaviour(behaviour)
    {
        // Port 0 lets the system pick a free port, so port() has a value to give only after listen
        // has succeeded.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // The server owns the socket as its parent, so it is not deleted here. A later
            // connection would take the place of the earlier one in m_socket.
            m_socket = m_server.nextPendingConnection();
            connect(m_socket, &QTcpSocket::readyRead, this, [this] { answer(); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    qint64 sent() const { return m_sent; }

private:
    void answer()
    {
        // The request is drained without being parsed: the first data to arrive counts as the
        // CONNECT, and later data is thrown away.
        m_socket->readAll();
        if (m_answered)
            return;
        m_answered = true;
        QByteArray bytes;
        switch (m_behaviour) {
        // The length takes seven bits from each of its four bytes, which makes 268,435,455, the
        // most MQTT can declare. Just 1 MiB of body follows, so the packet is never completed.
        case Behaviour::HugePublish:
            // CONNACK accepted, then a PUBLISH declaring 256 MiB, and the start of its body.
            bytes = QByteArray::fromHex("20020000") + QByteArray::fromHex("30ffffff7f") +
                    QByteArray(1 << 20, 'x');
            break;
        case Behaviour::Garbage: {
            // The fixed seed gives the same bytes on every run, so a failure can be repeated.
            QRandomGenerator random(29);
            bytes.resize(1 << 20);
            for (char& c : bytes)
                c = char(random.bounded(256));
            // A CONNACK begins with 0x20; setting the first byte keeps the random data from
            // starting like one by chance.
            bytes[0] = char(0x35); // not a CONNACK
            break;
        }
        case Behaviour::Silent:
            return;
        }
        m_sent += m_socket->write(bytes);
    }

    Behaviour m_behaviour;
    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
    bool m_answered = false;
    qint64 m_sent = 0;
};

// The error is the kind of failure expected, and says is a fragment that its description must
// contain. The name serves in messages and, with its spaces replaced, as the test's name.
struct Case {
    const char* name;
    Behaviour behaviour;
    MqttError error;
    const char* says;
};

class HostileBroker : public ::testing::TestWithParam<Case> {};

TEST_P(HostileBroker, IsCutOffAndNamedWithMemoryBoundedAndTheLoopOnTime)
{
    const Case& c = GetParam();
    FakeBroker broker(c.behaviour);
    VirtualClock clock;
    MqttSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = broker.port();
    MqttLink::Options options;
    options.clientId = QStringLiteral("hostile-test");
    // The limit is far below the 1 MiB that the two talking brokers send.
    options.maxIncoming = 4096;
    MqttLink link(clock, settings, options);
    std::optional<MqttFailure> failure;
    QObject::connect(&link, &MqttLink::failed, [&](const MqttFailure& f) { failure = f; });

    // A poll rhythm of 20 ms on the real event loop: the longest gap shows whether MQTT held it up.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer poll;
    poll.setInterval(20);
    // restart returns the time since the last tick and begins the next measurement; on an
    // undisturbed loop the value stays near 20.
    QObject::connect(&poll, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    const qint64 before = residentBytes();
    sinceTick.start();
    poll.start();
    link.open();
    QElapsedTimer waited;
    waited.start();
    // This loop drives the link, the broker and the poll timer together. The 5 seconds are real
    // time, so a link that never fails ends the wait instead of hanging the test.
    while (!failure && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // The connect allowance passes on the virtual clock once the sockets have settled.
        if (c.behaviour == Behaviour::Silent && waited.elapsed() > 300)
            clock.advance(MqttLink::kConnectTimeoutMs + MqttLink::kMiscIntervalMs);
    }
    poll.stop();
    // This has to stop the test, since the lines below dereference the failure.
    ASSERT_TRUE(failure.has_value()) << c.name << ": the link never gave up";
    EXPECT_EQ(failure->error, c.error) << c.name;
    const QString text = describe(*failure);
    EXPECT_TRUE(text.contains(QLatin1String(c.says))) << c.name << ": " << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Unknown error"))) << text.toStdString();
    EXPECT_FALSE(link.isOpen());
    // The bound lies between the 1 MiB really sent and the 256 MiB declared, so a buffer filled to
    // the declared size would exceed it.
    EXPECT_LT(residentBytes() - before, 32 * 1024 * 1024)
        << c.name << ": memory grew with what the broker declared";
    // A gap of 250 ms means that about twelve ticks in a row were missed.
    EXPECT_LT(longestGap, 250) << c.name << ": the event loop stalled";
}

INSTANTIATE_TEST_SUITE_P(Brokers, HostileBroker,
                         ::testing::Values(Case{"oversized PUBLISH", Behaviour::HugePublish,
                                                MqttError::ConnectionLost, "sent a packet of more than"},
                                           Case{"random bytes", Behaviour::Garbage, MqttError::ConnectFailed,
                                                "sent no CONNACK but something else"},
                                           Case{"no CONNACK", Behaviour::Silent, MqttError::ConnectFailed,
                                                "sent no CONNACK within"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, so "random bytes" becomes "random_bytes". The cast is needed
                             // because isalnum is undefined for negative values.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
