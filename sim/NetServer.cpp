/*
 * Serves Modbus requests from TCP clients in one poll loop, run(), which listen() and
 * addControlSource() prepare beforehand. receive() collects a client's bytes, takeModbusTcp() or
 * takeRtu() cuts them into requests, and answer() passes them to the bus as RTU frames. Replies
 * are not sent there but queued in m_replies with a due time; sendDueReplies() sends them and
 * leaves the queue sorted, on which pollTimeoutMs() relies for the next wait. m_lineFree is shared
 * by all connections, so their exchanges follow one another on one simulated line.
 */
#include "sim/NetServer.h"

#include "device/MbapCodec.h"
#include "device/ModbusException.h"
#include "protocol/FrameCodec.h"
#include "sim/ControlInterpreter.h"
#include "sim/ControlSource.h"
#include "sim/RequestLog.h"
#include "sim/StationBus.h"
#include "sim/WirePacing.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono;

constexpr int kBacklog = 8;
constexpr quint8 kReadHolding = 0x03;
constexpr quint8 kWriteSingle = 0x06;
constexpr quint8 kWriteMultiple = 0x10;

// The length of the RTU request at the start of bytes: 0 when too few bytes are in to tell, -1 for a
// function the module does not take (the rest is taken as one frame, which it answers with 01).
int rtuRequestLength(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        return 0;
    switch (quint8(bytes[1])) {
    case kReadHolding:
    case kWriteSingle:
        return 8;
    case kWriteMultiple:
        // Byte 6 holds the data byte count, so seven bytes must be in first. The 9 is those seven
        // plus the CRC: two registers carry 4 data bytes, which makes 13.
        return bytes.size() < 7 ? 0 : 9 + quint8(bytes[6]);
    default:
        return -1;
    }
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

NetServer::NetServer(StationBus& bus, RequestLog& log, ControlInterpreter& interpreter,
                     std::chrono::milliseconds extraTurnaround)
    : m_bus(bus), m_log(log), m_interpreter(interpreter), m_extraTurnaround(extraTurnaround)
{
}

NetServer::~NetServer()
{
    for (const Client& c : m_clients)
        ::close(c.fd);
    for (const Listener& l : m_listeners)
        ::close(l.fd);
}

bool NetServer::listen(Protocol protocol, const ListenAddress& at, QString* error)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(at.port);
    if (::inet_pton(AF_INET, at.host.toLatin1().constData(), &address.sin_addr) != 1) {
        *error = QStringLiteral("cannot listen on %1: not an IPv4 address").arg(at.host);
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, kBacklog) != 0) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(at.host)
                     .arg(at.port)
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Reads back the port actually bound, which differs from at.port when that was 0; addresses()
    // reports it.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // A connection can vanish between poll() and accept4(); a blocking socket would then hold up
    // the whole loop.
    setNonBlocking(fd);
    const QString scheme =
        protocol == Protocol::ModbusTcp ? QStringLiteral("tcp") : QStringLiteral("rtu+tcp");
    m_listeners.push_back(
        {protocol, fd, QStringLiteral("%1://%2:%3").arg(scheme, at.host).arg(ntohs(address.sin_port))});
    return true;
}

QString NetServer::addresses() const
{
    QStringList list;
    for (const Listener& l : m_listeners)
        list << l.address;
    return list.join(QLatin1Char(' '));
}

void NetServer::addControlSource(ControlSource* source)
{
    m_controls << source;
}

int NetServer::run(int stopFd)
{
    m_start = Clock::now();
    for (;;) {
        // The order here (stop, controls, listeners, clients) is the order in which the index
        // below walks the results; change both together.
        std::vector<pollfd> fds{{stopFd, POLLIN, 0}};
        for (ControlSource* c : m_controls)
            fds.push_back({c->fd(), POLLIN, 0});
        for (const Listener& l : m_listeners)
            fds.push_back({l.fd, POLLIN, 0});
        for (const Client& c : m_clients)
            fds.push_back({c.fd, POLLIN, 0});
        // After a signal the revents are still 0, so the round serves nobody, sends what is due
        // and polls again.
        if (::poll(fds.data(), nfds_t(fds.size()), pollTimeoutMs(Clock::now())) < 0 && errno != EINTR)
            return 1;
        if (fds[0].revents != 0)
            return 0;
        std::size_t at = 1;
        for (ControlSource* c : m_controls) {
            if (fds[at++].revents != 0)
                runControl(*c);
        }
        for (const Listener& l : m_listeners) {
            if (fds[at++].revents != 0)
                accept(l);
        }
        // Clients accepted just now are polled next time round.
        const std::size_t polled = fds.size() - at;
        // Backwards, because dropClient() erases entry i and shifts the later ones; the lower
        // indices still match their pollfd. accept() only appends, so it does not disturb them
        // either.
        for (std::size_t i = polled; i-- > 0;) {
            if (fds[at + i].revents != 0 && !receive(m_clients[i]))
                dropClient(i);
        }
        sendDueReplies(Clock::now());
    }
}

int NetServer::pollTimeoutMs(Clock::time_point now) const
{
    if (m_replies.empty())
        return -1;
    // Rounded up: with 2.3 ms left, poll() waits 3 ms. Rounding down would wake it early and then
    // spin with a timeout of 0 until the reply is due. An overdue reply gives 0.
    const auto wait = ceil<milliseconds>(m_replies.front().due - now);
    return int(std::max<milliseconds::rep>(0, wait.count()));
}

void NetServer::accept(const Listener& listener)
{
    const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // Without this, Nagle's algorithm could hold back a small reply and spoil its timing.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    m_clients.push_back({listener.protocol, fd, {}});
    log(QStringLiteral("connection on %1").arg(listener.address));
}

bool NetServer::receive(Client& client)
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(client.fd, chunk, sizeof chunk);
        if (n > 0) {
            client.input.append(chunk, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        log(QStringLiteral("connection closed"));
        return false;
    }
    if (client.protocol == Protocol::ModbusTcp)
        return takeModbusTcp(client);
    takeRtu(client);
    return true;
}

bool NetServer::takeModbusTcp(Client& client)
{
    for (;;) {
        const Mbap::Decoded d = Mbap::decode(client.input);
        if (d.status == Mbap::Status::Incomplete)
            return true;
        if (d.status != Mbap::Status::Complete) {
            log(QStringLiteral("RX %1 -> malformed header, connection closed")
                    .arg(GetHEXString(client.input)));
            return false;
        }
        client.input.remove(0, d.consumed);
        const QByteArray rtu = Mbap::toRtu(d.header.unit, d.pdu);
        Clock::time_point replyAt = Clock::now();
        QByteArray reply;
        // Unit 0 is let through to answer(). The exception for an absent station keeps replyAt at
        // the present, since it uses no line time.
        if (d.header.unit != 0 && m_bus.indexOf(d.header.unit) < 0) {
            const char function = d.pdu.isEmpty() ? char(0) : d.pdu.at(0);
            // Built as an RTU frame, CRC included, so that it can be stripped like a station's
            // reply below; function 03 comes back as 83.
            const char exception[] = {char(d.header.unit), char(quint8(function) | 0x80),
                                      char(ModbusException::GatewayTargetNoResponse)};
            reply = AppendCRC(QByteArray(exception, sizeof exception));
            log(QStringLiteral("RX %1 -> no station %2, exception 0B")
                    .arg(GetHEXString(rtu))
                    .arg(d.header.unit));
        } else {
            reply = answer(rtu, replyAt);
        }
        if (reply.size() < 4)
            continue;
        // Drops the unit id in front and the CRC behind: an 8-byte reply leaves a 5-byte PDU, and
        // the header's length field is 6, unit id included.
        const QByteArray pdu = reply.mid(1, reply.size() - 3);
        const Mbap::Header h{d.header.transaction, Mbap::kProtocol, quint16(1 + pdu.size()), d.header.unit};
        m_replies.push_back({client.fd, replyAt, Mbap::encode(h, pdu)});
    }
}

void NetServer::takeRtu(Client& client)
{
    for (;;) {
        int length = rtuRequestLength(client.input);
        if (length == 0 || length > client.input.size())
            return;
        if (length < 0)
            length = int(client.input.size());
        const QByteArray rtu = client.input.left(length);
        client.input.remove(0, length);
        Clock::time_point replyAt = Clock::now();
        const QByteArray reply = answer(rtu, replyAt);
        if (!reply.isEmpty())
            m_replies.push_back({client.fd, replyAt, reply});
    }
}

// The request crosses the addressed station's line at its settings, so that the bus lets it hear it.
QByteArray NetServer::answer(const QByteArray& rtu, Clock::time_point& replyAt)
{
    const int index = rtu.isEmpty() ? -1 : m_bus.indexOf(quint8(rtu[0]));
    // An address no station has borrows the first station's line settings, so the bus must hold at
    // least one station.
    const LineSettings line = m_bus.station(std::max(0, index)).registers().line();
    FrameAssembler::Frame frame;
    frame.bytes = rtu;
    frame.line = ToolLine{line.baud, 0, line.stopBits != LineSettings::StopBits::One};
    frame.end = Clock::now();
    const StationBus::Answer a = m_bus.respond(frame, elapsed());
    const QString received = QStringLiteral("RX %1 -> ").arg(GetHEXString(rtu));
    if (!a.refusal.isEmpty() || a.response.reply.isEmpty()) {
        log(received + (a.refusal.isEmpty() ? a.response.text() : a.refusal));
        return {};
    }
    const WirePacing pacing(a.line);
    // The request has crossed the line at start, after any earlier exchange. With 8 ms for the
    // request, 5 for the turnaround and 7 for the reply, a request at 100 ms is due at 120;
    // another at 105 waits for the line and is due at 140.
    const Clock::time_point start = std::max(frame.end, m_lineFree) + pacing.characters(double(rtu.size()));
    replyAt =
        start + pacing.turnaround(m_extraTurnaround) + pacing.characters(double(a.response.reply.size()));
    m_lineFree = replyAt;
    log(received + a.response.text() + QStringLiteral(", TX ") + GetHEXString(a.response.reply));
    return a.response.reply;
}

void NetServer::sendDueReplies(Clock::time_point now)
{
    // Gateway exceptions are due at once and can overtake replies queued earlier, so the queue
    // needs sorting; a stable sort keeps replies with equal times in the order they were queued.
    std::stable_sort(m_replies.begin(), m_replies.end(),
                     [](const PendingReply& a, const PendingReply& b) { return a.due < b.due; });
    while (!m_replies.empty() && m_replies.front().due <= now) {
        const PendingReply r = m_replies.front();
        m_replies.pop_front();
        // A client that went away takes its replies with it; a full socket loses the reply, as a
        // gateway's buffer would.
        if (::send(r.fd, r.bytes.constData(), size_t(r.bytes.size()), MSG_NOSIGNAL) < 0)
            log(QStringLiteral("reply not sent: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
}

void NetServer::dropClient(std::size_t index)
{
    const int fd = m_clients[index].fd;
    // Must happen before the close: the system may give the same descriptor number to the next
    // connection, which would then get this client's replies.
    m_replies.erase(std::remove_if(m_replies.begin(), m_replies.end(),
                                   [fd](const PendingReply& r) { return r.fd == fd; }),
                    m_replies.end());
    ::close(fd);
    m_clients.erase(m_clients.begin() + std::ptrdiff_t(index));
}

void NetServer::runControl(ControlSource& source)
{
    for (const QString& line : source.readLines()) {
        const std::optional<QString> ack = m_interpreter.execute(line, elapsed());
        if (!ack)
            continue;
        std::printf("%s\n", qPrintable(*ack));
        // Into a pipe stdout is fully buffered, so a waiting program would not see the
        // acknowledgement without the flush.
        std::fflush(stdout);
        log(QStringLiteral("control: ") + *ack);
    }
}

std::chrono::milliseconds NetServer::elapsed() const
{
    return duration_cast<milliseconds>(Clock::now() - m_start);
}

void NetServer::log(const QString& text)
{
    m_log.write(elapsed(), text);
}
