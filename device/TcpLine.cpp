/*
 * Carries a Line's bytes over a TCP socket to a gateway. open() parses the address, and
 * connectTo() waits in a local event loop until the socket connects, fails or the clock's timer
 * runs out; only a connected socket becomes m_socket. After the gateway disconnects, m_lost is set
 * while the socket stays, which makes isOpen() false and lets the next open() connect afresh.
 */
#include "device/TcpLine.h"

#include "base/Clock.h"
#include "base/Timer.h"

#include <QEventLoop>
#include <QTcpSocket>

namespace {

using K = Outcome::Kind;

// A failed lookup names the host alone, since the port played no part in it; the other failures
// name host and port.
Outcome connectFailure(QAbstractSocket::SocketError error, const NetworkAddress& address)
{
    Outcome o;
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        o.kind = K::HostNotFound;
        o.name = address.host;
        return o;
    case QAbstractSocket::ConnectionRefusedError:
        o.kind = K::ConnectionRefused;
        break;
    case QAbstractSocket::SocketTimeoutError:
        o.kind = K::NoGateway;
        break;
    case QAbstractSocket::SocketAccessError:
        o.kind = K::PermissionDenied;
        break;
    default:
        o.kind = K::OpenFailed;
        break;
    }
    o.name = address.hostPort();
    return o;
}

} // namespace

TcpLine::TcpLine(Clock& clock, QObject* parent) : Line(parent), m_clock(clock) {}

TcpLine::~TcpLine()
{
    // Goes through close() so that tearing down the socket cannot emit lost() from a
    // half-destroyed object.
    close();
}

bool TcpLine::isOpen() const
{
    return m_socket && !m_lost;
}

Outcome TcpLine::open(const PortSettings& settings)
{
    // The same gateway again (other settings for the serial side, which the gateway owns): stay connected.
    if (isOpen() && settings.port == m_settings.port) {
        m_settings = settings;
        return Outcome::of(K::Ok);
    }
    // The old connection is dropped before the new address is parsed, so a failed open() leaves
    // the line closed.
    close();
    const std::optional<NetworkAddress> address = NetworkAddress::parse(settings.port);
    if (!address)
        return Outcome::of(K::PortMissing);
    const Outcome connected = connectTo(*address);
    if (connected.ok())
        m_settings = settings;
    return connected;
}

Outcome TcpLine::connectTo(const NetworkAddress& address)
{
    auto socket = std::make_unique<QTcpSocket>();
    const std::unique_ptr<Timer> timeout = m_clock.createTimer();
    QEventLoop wait;
    bool timedOut = false;
    // Success and failure both just end the wait; the socket's state afterwards tells them apart.
    connect(socket.get(), &QTcpSocket::connected, &wait, &QEventLoop::quit);
    connect(socket.get(), &QTcpSocket::errorOccurred, &wait, &QEventLoop::quit);
    connect(timeout.get(), &Timer::Tick, &wait, [&] {
        timedOut = true;
        wait.quit();
    });
    timeout->setInterval(int(std::chrono::milliseconds(kConnectTimeout).count()));
    timeout->setEnabled(true);
    socket->connectToHost(address.host, address.port);
    // The attempt may already have ended inside connectToHost. A quit() before exec() has no
    // effect, so waiting then would last until the timeout.
    if (socket->state() != QAbstractSocket::ConnectedState &&
        socket->state() != QAbstractSocket::UnconnectedState)
        wait.exec();
    timeout->setEnabled(false);
    // The socket outlives this function on success and must not keep signalling the local loop.
    socket->disconnect(&wait);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        // On a timeout of our own timer the socket has no error to report, so the timeout is named
        // here.
        const QAbstractSocket::SocketError error =
            timedOut ? QAbstractSocket::SocketTimeoutError : socket->error();
        socket->abort();
        return connectFailure(error, address);
    }
    // Requests are small and each waits for its reply: nothing is gained by holding them back.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The line's own signals are connected only now, so a failed attempt never shows up as lost().
    connect(socket.get(), &QTcpSocket::readyRead, this, &Line::readyRead);
    connect(socket.get(), &QTcpSocket::disconnected, this, &TcpLine::onDisconnected);
    m_socket = std::move(socket);
    m_lost = false;
    return Outcome::of(K::Ok);
}

void TcpLine::close()
{
    if (!m_socket)
        return;
    // Disconnecting comes before abort(), whose disconnected signal would otherwise report a
    // deliberate close as a loss.
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket.reset();
    m_lost = false;
}

Outcome TcpLine::write(const QByteArray& bytes)
{
    // Tested before m_socket, which still exists after a loss, so that the caller learns the
    // gateway closed.
    if (m_lost)
        return Outcome::of(K::GatewayClosed);
    if (!m_socket)
        return Outcome::of(K::NotOpen);
    if (m_socket->write(bytes) != bytes.size())
        return Outcome::of(K::WriteFailed);
    // Pushes the bytes out without waiting for the event loop. Ok means that the socket took them,
    // not that the gateway received them.
    m_socket->flush();
    return Outcome::of(K::Ok);
}

QByteArray TcpLine::readAll()
{
    // Does not test m_lost, so bytes that arrived before the gateway closed can still be read.
    return m_socket ? m_socket->readAll() : QByteArray();
}

void TcpLine::discardInput()
{
    if (m_socket)
        m_socket->readAll();
}

// Reported once; the socket stays until the next open or close, so that writes say the gateway closed.
void TcpLine::onDisconnected()
{
    if (m_lost)
        return;
    m_lost = true;
    emit lost();
}
