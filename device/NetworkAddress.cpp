/*
 * Turns a typed gateway address into transport, host and port, and back into text. parse() works
 * through scheme, authority, port and host in that order, and the first part that does not fit
 * ends it through refuse(), which adds the accepted forms to the message. The port is cut off by
 * hand, and only what remains goes to QUrl.
 */
#include "device/NetworkAddress.h"

#include "device/MbapCodec.h"

#include <QUrl>

namespace {

const QString kModbusTcpScheme = QStringLiteral("tcp");
const QString kRtuOverTcpScheme = QStringLiteral("rtu+tcp");

std::optional<NetworkAddress> refuse(QString* error, const QString& text)
{
    if (error)
        *error = text + QStringLiteral("; accepted: ") + NetworkAddress::acceptedForms();
    return std::nullopt;
}

// The colon before the port, if a port is written: read by hand, since QUrl takes a port out of range
// for a malformed host.
int portColon(const QString& authority)
{
    // A closing bracket behind the last colon means that the colon belongs to an IPv6 address:
    // "[::1]" gives -1, "[::1]:4001" gives 5.
    const int colon = int(authority.lastIndexOf(QLatin1Char(':')));
    return colon < 0 || authority.lastIndexOf(QLatin1Char(']')) > colon ? -1 : colon;
}

// -1 for one that is not a number.
std::optional<int> writtenPort(const QString& authority)
{
    const int colon = portColon(authority);
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    const int port = authority.mid(colon + 1).toInt(&ok, 10);
    // "host:" and "host:abc" both give -1, which parse() refuses by its range check; 99999 is
    // returned as it is and refused there too.
    return ok ? port : -1;
}

} // namespace

QString NetworkAddress::text() const
{
    const QString scheme = transport == Transport::ModbusTcp ? kModbusTcpScheme : kRtuOverTcpScheme;
    return QStringLiteral("%1://%2").arg(scheme, hostPort());
}

QString NetworkAddress::hostPort() const
{
    // Only an IPv6 address contains a colon; the brackets keep it apart from the port's.
    const QString shownHost = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1:%2").arg(shownHost).arg(port);
}

bool NetworkAddress::isNetwork(const QString& text)
{
    return text.trimmed().contains(QLatin1String("://"));
}

QString NetworkAddress::acceptedForms()
{
    return QStringLiteral("tcp://HOST[:PORT] (Modbus TCP, port %1 unless given) or rtu+tcp://HOST:PORT "
                          "(RTU over TCP)")
        .arg(Mbap::kDefaultPort);
}

std::optional<NetworkAddress> NetworkAddress::parse(const QString& input, QString* error)
{
    const QString text = input.trimmed();
    const int schemeEnd = text.indexOf(QLatin1String("://"));
    const QString scheme = text.left(schemeEnd).toLower();
    NetworkAddress a;
    if (scheme == kModbusTcpScheme)
        a.transport = Transport::ModbusTcp;
    else if (scheme == kRtuOverTcpScheme)
        a.transport = Transport::RtuOverTcp;
    else
        return refuse(error, QStringLiteral("\"%1\" is not a network address").arg(text));

    const QString rest = text.mid(schemeEnd + 3);
    const QString authority = rest.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('?'), 0, 0);
    // Must precede the port: in "user:word@host" the last colon would make "word@host" the port
    // and the message misleading.
    if (authority.contains(QLatin1Char('@')))
        return refuse(error, QStringLiteral("\"%1\": a gateway address takes no user or password").arg(text));
    // One bare slash at the end is tolerated, as in "host:502/"; "host/x" and "host?" are refused.
    if (authority.size() != rest.size() && rest != authority + QLatin1Char('/'))
        return refuse(error, QStringLiteral("\"%1\": a gateway address takes no path or query").arg(text));

    const std::optional<int> port = writtenPort(authority);
    if (!port && a.transport == Transport::RtuOverTcp)
        return refuse(error, QStringLiteral("\"%1\": RTU over TCP has no standard port, give one").arg(text));
    if (port && (*port < 1 || *port > 65535))
        return refuse(error, QStringLiteral("\"%1\": the port must be 1 .. 65535").arg(text));
    // The default is reached for Modbus TCP alone, as RTU over TCP without a port was refused
    // above. The range check makes the cast lossless.
    a.port = quint16(port.value_or(Mbap::kDefaultPort));

    // QUrl checks the host: a name, an IPv4 address or a bracketed IPv6 one.
    const int colon = portColon(authority);
    const QUrl url(scheme + QLatin1String("://") + (colon < 0 ? authority : authority.left(colon)),
                   QUrl::StrictMode);
    // QUrl returns an IPv6 host without brackets, "[::1]" as "::1", which is the form hostPort()
    // expects.
    a.host = url.host();
    if (!url.isValid() || a.host.isEmpty())
        return refuse(error, QStringLiteral("\"%1\": no host name or address").arg(text));
    return a;
}
