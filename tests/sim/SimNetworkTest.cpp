// kt70sim behind a gateway, spoken to byte by byte over loopback: RTU frames that arrive in pieces,
// Modbus TCP requests back to back in one segment, and a malformed header.
#include "device/MbapCodec.h"
#include "tests/support/SimProcess.h"

#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Turns the hex digits written in the tests into raw bytes, so a frame can be read off the page as
// it travels on the wire.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

class SimNetwork : public ::testing::Test {
protected:
    // Port 0 has the system pick a free port for each listener, so the tests cannot clash over a
    // fixed number. Drift is off because the replies are compared byte for byte.
    void SetUp() override
    {
        ASSERT_TRUE(sim.start({QStringLiteral("--tcp-listen"), QStringLiteral("0"),
                               QStringLiteral("--rtu-tcp-listen"), QStringLiteral("0"),
                               QStringLiteral("--no-drift")}))
            << qPrintable(sim.errorString());
    }
    bool connectTo(const char* scheme)
    {
        const QUrl url(sim.address(QString::fromLatin1(scheme)));
        socket.connectToHost(url.host(), quint16(url.port()));
        return socket.waitForConnected(2000);
    }
    // Gathers bytes until count have come or two seconds pass. A timeout is recorded as a failure
    // but the partial data is still returned, and surplus bytes are kept, so the caller's
    // comparison shows both.
    QByteArray readAtLeast(int count)
    {
        QByteArray in;
        const bool enough = QTest::qWaitFor(
            [&] {
                socket.waitForReadyRead(10);
                in += socket.readAll();
                return in.size() >= count;
            },
            2000);
        EXPECT_TRUE(enough) << "only " << in.size() << " of " << count << " bytes came";
        return in;
    }

    SimProcess sim;
    QTcpSocket socket;
};

TEST_F(SimNetwork, RtuRequestInPiecesIsAnsweredOnceWhole)
{
    ASSERT_TRUE(connectTo("rtu+tcp"));
    const QByteArray request = hex("0103002800010402"); // read 0x0028 at station 1, CRC included
    for (const QByteArray& piece : {request.left(1), request.mid(1, 4), request.mid(5)}) {
        socket.write(piece);
        socket.flush();
        QTest::qWait(20); // the pieces arrive as separate segments
    }
    EXPECT_EQ(readAtLeast(7), hex("01030200FD79C5"));
}

TEST_F(SimNetwork, ModbusTcpRequestsBackToBackAreAnsweredInTurnUnderTheirIds)
{
    ASSERT_TRUE(connectTo("tcp"));
    const QByteArray readCh1 = Mbap::encode({0x0101, 0, 6, 1}, hex("0300280001"));
    const QByteArray readId = Mbap::encode({0x0202, 0, 6, 1}, hex("0300210001"));
    socket.write(readCh1 + readId);
    // Each reply is a 7-byte header and a 4-byte body, so two make 22. The length field of 5
    // counts the unit byte and the body.
    const QByteArray replies = readAtLeast(22);
    EXPECT_EQ(replies, Mbap::encode({0x0101, 0, 5, 1}, hex("030200FD")) +
                           Mbap::encode({0x0202, 0, 5, 1}, hex("03025A3C")));
}

TEST_F(SimNetwork, MalformedHeaderClosesTheConnection)
{
    ASSERT_TRUE(connectTo("tcp"));
    socket.write(hex("000100010006010300280001")); // protocol id 1
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 2000));
    // The connection must end without a single byte of reply.
    EXPECT_TRUE(socket.readAll().isEmpty());
}

} // namespace
