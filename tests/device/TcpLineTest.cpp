// The line to a gateway on real sockets, on loopback only: connecting, a refused and an unanswered
// connection, the gateway closing and coming back, bytes both ways.
#include "device/TcpLine.h"
#include "base/QtClock.h"
#include "tests/support/VirtualClock.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using K = Outcome::Kind;

PortSettings at(quint16 port)
{
    PortSettings s;
    s.port = QStringLiteral("rtu+tcp://127.0.0.1:%1").arg(port);
    s.baud = 0;
    return s;
}

// A gateway in the test: takes one connection and keeps it.
class Gateway : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection,
                         [this] { peer = server.nextPendingConnection(); });
    }
    bool waitForPeer()
    {
        return QTest::qWaitFor([this] { return peer != nullptr; }, 2000);
    }

    QTcpServer server;
    QTcpSocket* peer = nullptr;
    QtClock clock;
    TcpLine line{clock};
};

TEST_F(Gateway, CarriesBytesBothWaysUnchanged)
{
    ASSERT_EQ(line.open(at(server.serverPort())).kind, K::Ok);
    ASSERT_TRUE(waitForPeer());
    const QByteArray request = QByteArray::fromHex("010300280001040E");
    EXPECT_EQ(line.write(request).kind, K::Ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer->bytesAvailable() >= request.size(); }, 2000));
    EXPECT_EQ(peer->readAll(), request);

    QSignalSpy ready(&line, &Line::readyRead);
    peer->write(QByteArray::fromHex("01030200FDF8"));
    ASSERT_TRUE(ready.wait(2000));
    QByteArray in = line.readAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (in += line.readAll()).size() >= 6; }, 2000));
    EXPECT_EQ(in, QByteArray::fromHex("01030200FDF8"));
}

TEST_F(Gateway, ClosedConnectionIsLostAndTheNextOpenConnectsAgain)
{
    ASSERT_EQ(line.open(at(server.serverPort())).kind, K::Ok);
    ASSERT_TRUE(waitForPeer());
    QSignalSpy lost(&line, &Line::lost);
    peer->disconnectFromHost();
    ASSERT_TRUE(lost.wait(2000));
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(line.write("x").kind, K::GatewayClosed);
    EXPECT_EQ(line.lossOutcome().kind, K::GatewayClosed);

    peer = nullptr;
    ASSERT_EQ(line.open(at(server.serverPort())).kind, K::Ok) << "as an adapter plugged in again";
    ASSERT_TRUE(waitForPeer());
    EXPECT_EQ(line.write("y").kind, K::Ok);
    EXPECT_EQ(lost.size(), 1);
}

TEST(TcpLineOpen, RefusedConnectionNamesTheAddress)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    QtClock clock;
    TcpLine line(clock);
    const Outcome o = line.open(at(port));
    EXPECT_EQ(o.kind, K::ConnectionRefused);
    EXPECT_EQ(describe(o), QStringLiteral("connection refused by 127.0.0.1:%1").arg(port));
    EXPECT_EQ(line.write("x").kind, K::NotOpen);
}

// A listener whose queue is full and that never accepts: the kernel drops further connection attempts,
// as a host that is not there would. The three seconds pass on the virtual clock, half a second at each
// turn of the line's wait.
TEST(TcpLineOpen, GatewayThatDoesNotTakeTheConnectionIsGivenUpAfterThreeSeconds)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const quint16 port = ntohs(address.sin_port);
    QTcpSocket filling[2];
    for (QTcpSocket& s : filling)
        s.connectToHost(QHostAddress::LocalHost, port);
    filling[0].waitForConnected(1000);

    VirtualClock clock;
    TcpLine line(clock);
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] { clock.advance(500); });
    turns.start(0);
    const Outcome o = line.open(at(port));
    turns.stop();
    ::close(fd);
    EXPECT_EQ(o.kind, K::NoGateway) << qPrintable(describe(o));
    EXPECT_EQ(describe(o), QStringLiteral("no gateway at 127.0.0.1:%1 within 3 s").arg(port));
    EXPECT_EQ(clock.now(), 3000) << "given up at three seconds, not before";
    EXPECT_FALSE(line.isOpen());
}

} // namespace
