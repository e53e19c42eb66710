/*
 * Relays bytes between one local client and the broker, driven by socket notifiers. open() comes
 * first: it connects to the broker, then listens, and onAccept() takes the one client. Broker
 * bytes pass m_incoming and gather in m_toClient, client bytes gather unparsed in m_toBroker, and
 * sendTo() empties either buffer. Once a buffer reaches kMaxPending its source is not read again
 * until the other side has taken enough. A fault ends in breakOff(), a planned close in finish().
 */
#include "mqtt/BrokerGuard.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // Set to -1 so that a second call does nothing: by then the kernel may have given the old
    // number to another descriptor.
    fd = -1;
}

void stop(std::unique_ptr<QSocketNotifier>& notifier)
{
    if (notifier) {
        // Off at once, as the descriptor may be closed right after, while the deletion waits for
        // the event loop. release() leaves the pointer null, which the handlers test.
        notifier->setEnabled(false);
        notifier.release()->deleteLater(); // it may be the one whose signal runs
    }
}

} // namespace

BrokerGuard::BrokerGuard(QString host, quint16 port, quint32 maxPacket, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_port(port), m_incoming(maxPacket)
{
}

BrokerGuard::~BrokerGuard()
{
    closeAll();
}

quint16 BrokerGuard::open()
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray port = QByteArray::number(m_port);
    if (const int rc = ::getaddrinfo(m_host.toUtf8().constData(), port.constData(), &hints, &found);
        rc != 0) {
        m_failure = QString::fromLocal8Bit(::gai_strerror(rc));
        return 0;
    }
    int error = 0;
    // Addresses are tried in the resolver's order until one connects; error keeps the last connect
    // failure for the message.
    for (addrinfo* a = found; a && m_broker < 0; a = a->ai_next) {
        // Connected in the call, as libmosquitto's own connect does, so that a refusal is said at once.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        // The socket turns non-blocking only after the connect, since a non-blocking connect would
        // return EINPROGRESS and count as a failure here.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            m_broker = fd;
            break;
        }
        error = errno;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (m_broker < 0) {
        m_failure = systemText(error != 0 ? error : ECONNREFUSED);
        return 0;
    }
    const int one = 1;
    ::setsockopt(m_broker, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    // sin_port is still 0, so bind() lets the kernel choose a free port and getsockname() reads
    // back which.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(m_listen, 1) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        m_failure = QStringLiteral("no local port for the connection: %1").arg(systemText(errno));
        closeAll();
        return 0;
    }
    m_acceptNotifier = std::make_unique<QSocketNotifier>(m_listen, QSocketNotifier::Read);
    connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this, &BrokerGuard::onAccept);
    // Watched before any client has come: what the broker sends early waits in m_toClient.
    m_brokerRead = std::make_unique<QSocketNotifier>(m_broker, QSocketNotifier::Read);
    connect(m_brokerRead.get(), &QSocketNotifier::activated, this, &BrokerGuard::onBrokerReadable);
    m_brokerWrite = std::make_unique<QSocketNotifier>(m_broker, QSocketNotifier::Write);
    // A socket with room to send counts as ready all the time, so an enabled write notifier would
    // keep firing; sendTo() turns it on only while bytes are left.
    m_brokerWrite->setEnabled(false);
    connect(m_brokerWrite.get(), &QSocketNotifier::activated, this, &BrokerGuard::onBrokerWritable);
    return ntohs(local.sin_port);
}

void BrokerGuard::onAccept()
{
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // One connection only: nobody else gets in through the port.
    stop(m_acceptNotifier);
    closeFd(m_listen);
    m_client = fd;
    const int one = 1;
    ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_clientRead = std::make_unique<QSocketNotifier>(m_client, QSocketNotifier::Read);
    connect(m_clientRead.get(), &QSocketNotifier::activated, this, &BrokerGuard::onClientReadable);
    m_clientWrite = std::make_unique<QSocketNotifier>(m_client, QSocketNotifier::Write);
    m_clientWrite->setEnabled(false);
    connect(m_clientWrite.get(), &QSocketNotifier::activated, this, &BrokerGuard::onClientWritable);
    onClientWritable(); // whatever the broker sent before libmosquitto came
}

void BrokerGuard::onBrokerWritable()
{
    // m_clientRead is null before the client comes and after it has ended its side.
    if (sendTo(m_broker, m_toBroker, m_brokerWrite.get()) && m_clientRead)
        m_clientRead->setEnabled(m_toBroker.size() < kMaxPending);
}

void BrokerGuard::onBrokerReadable()
{
    char chunk[kChunk];
    // One read for each activation keeps the event loop turning; the notifier fires again while
    // more is there. Reading goes on only below 262144 pending bytes, so m_toClient holds at most
    // 262143 + 16384 = 278527.
    const ssize_t n = ::read(m_broker, chunk, sizeof chunk);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        // The broker closed: libmosquitto sees it as the broker's doing.
        const int error = n < 0 ? errno : 0;
        if (error != 0)
            return breakOff(systemText(error));
        stop(m_brokerRead);
        if (m_client >= 0)
            ::shutdown(m_client, SHUT_WR);
        return;
    }
    // The whole chunk is checked before any of it is appended, so a chunk with a fault is not
    // passed on even in part.
    if (const std::optional<QString> fault = m_incoming.take(chunk, n))
        return breakOff(*fault);
    m_toClient.append(chunk, n);
    if (m_client >= 0 && !sendTo(m_client, m_toClient, m_clientWrite.get()))
        return; // cut off: the notifiers are gone
    m_brokerRead->setEnabled(m_toClient.size() < kMaxPending);
}

void BrokerGuard::onClientReadable()
{
    char chunk[kChunk];
    const ssize_t n = ::read(m_client, chunk, sizeof chunk);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // The client's end, or an error on its side, closes only the sending half towards the broker,
    // so the broker's last answers can still arrive.
    if (n <= 0) {
        stop(m_clientRead);
        ::shutdown(m_broker, SHUT_WR);
        return;
    }
    m_toBroker.append(chunk, n);
    if (sendTo(m_broker, m_toBroker, m_brokerWrite.get()))
        m_clientRead->setEnabled(m_toBroker.size() < kMaxPending);
}

void BrokerGuard::onClientWritable()
{
    if (sendTo(m_client, m_toClient, m_clientWrite.get()) && m_brokerRead)
        m_brokerRead->setEnabled(m_toClient.size() < kMaxPending);
}

// Writes what it can; the write notifier watches for the rest. False once the side is gone.
bool BrokerGuard::sendTo(int fd, QByteArray& pending, QSocketNotifier* writeNotifier)
{
    while (!pending.isEmpty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE; without it SIGPIPE would by
        // default end the process.
        const ssize_t n = ::send(fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL);
        if (n > 0) {
            pending.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The kernel's buffer is full: the rest stays in pending, in order, and the notifier below
        // asks for the next turn.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        breakOff(systemText(n < 0 ? errno : EPIPE));
        return false;
    }
    if (writeNotifier)
        writeNotifier->setEnabled(!pending.isEmpty());
    return true;
}

// Works without the event loop and sends directly instead of through sendTo(), so an error here
// ends quietly in closeAll() and emits no broken(). One timer covers both the sending and the
// reading that follows.
void BrokerGuard::finish()
{
    if (m_client >= 0 && m_broker >= 0) {
        // On 127.0.0.1 what libmosquitto wrote is in the socket already.
        char chunk[kChunk];
        for (ssize_t n = 0; (n = ::read(m_client, chunk, sizeof chunk)) > 0;)
            m_toBroker.append(chunk, n);
        QElapsedTimer waited;
        waited.start();
        while (!m_toBroker.isEmpty() && waited.elapsed() < kFinishMs) {
            const ssize_t n =
                ::send(m_broker, m_toBroker.constData(), size_t(m_toBroker.size()), MSG_NOSIGNAL);
            if (n > 0) {
                m_toBroker.remove(0, n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                break;
            pollfd p{m_broker, POLLOUT, 0};
            ::poll(&p, 1, int(kFinishMs - waited.elapsed()));
        }
        // A socket closed with the broker's acknowledgements still unread goes out with a reset, and a
        // reset makes the broker drop what it has not read yet: the last messages. So the end is said
        // first, and what the broker still sends is read until it closes too.
        ::shutdown(m_broker, SHUT_WR);
        // n starts at 1 only to enter the loop; 0 is the broker's close. What is read here is
        // thrown away.
        for (ssize_t n = 1; n != 0 && waited.elapsed() < kFinishMs;) {
            n = ::read(m_broker, chunk, sizeof chunk);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                break;
            if (n < 0) {
                pollfd p{m_broker, POLLIN, 0};
                ::poll(&p, 1, int(kFinishMs - waited.elapsed()));
            }
        }
    }
    closeAll();
}

void BrokerGuard::breakOff(const QString& why)
{
    // The first reason is kept, since later errors may only follow from it.
    if (m_failure.isEmpty())
        m_failure = why;
    closeAll();
    emit broken();
}

void BrokerGuard::closeAll()
{
    // Notifiers go before their descriptors, so that none watches a closed one. m_failure and
    // m_incoming are left alone, so failure() and brokerAccepted() still answer afterwards.
    for (auto* n : {&m_acceptNotifier, &m_clientRead, &m_clientWrite, &m_brokerRead, &m_brokerWrite})
        stop(*n);
    closeFd(m_listen);
    closeFd(m_client);
    closeFd(m_broker);
    m_toBroker.clear();
    m_toClient.clear();
}
