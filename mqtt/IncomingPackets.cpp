/*
 * Follows MQTT packet boundaries through a byte stream cut at arbitrary places: the state, the
 * length so far and the body bytes left carry over from one take() to the next. After a fault the
 * state stays mid-packet, so the caller must stop feeding it.
 */
#include "mqtt/IncomingPackets.h"

#include <algorithm>

namespace {

constexpr quint8 kConnack = 2;
constexpr int kMaxLengthBytes = 4;

// CONNACK, PUBLISH, PUBACK, PUBREC, PUBREL, PUBCOMP, SUBACK, UNSUBACK, PINGRESP, and MQTT 5's
// DISCONNECT and AUTH: what a broker may send a client.
bool clientReceives(quint8 type)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 11:
    case 13:
    case 14:
    case 15:
        return true;
    // CONNECT, SUBSCRIBE, UNSUBSCRIBE and PINGREQ go the other way, and 0 is reserved.
    default:
        return false;
    }
}

} // namespace

std::optional<QString> IncomingPackets::take(const char* data, qsizetype size)
{
    qsizetype at = 0;
    while (at < size) {
        if (m_state == State::Body) {
            // A body may span calls: 300 bytes left and 100 at hand leave 200 for the next take().
            const quint64 skip = std::min<quint64>(m_bodyLeft, quint64(size - at));
            m_bodyLeft -= skip;
            at += qsizetype(skip);
            if (m_bodyLeft == 0)
                m_state = State::Type;
            continue;
        }
        const quint8 byte = quint8(data[at++]);
        if (m_state == State::Type) {
            m_type = byte >> 4;
            if (!m_connacked && m_type != kConnack)
                return QStringLiteral("the broker sent no CONNACK but something else (first byte 0x%1)")
                    .arg(byte, 2, 16, QLatin1Char('0'));
            if (!clientReceives(m_type))
                return QStringLiteral("the broker sent a packet of type %1, which no client receives")
                    .arg(m_type);
            m_length = 0;
            m_lengthBytes = 0;
            m_state = State::Length;
            continue;
        }
        // Seven bits a byte, lowest first: 0x80 0x80 0x01 gives 1 << 14 = 16384, and total becomes
        // 1 + 3 + 16384 = 16388.
        m_length |= quint32(byte & 0x7F) << (7 * m_lengthBytes);
        ++m_lengthBytes;
        const quint64 total = quint64(1 + m_lengthBytes) + m_length;
        // A set top bit says that another length byte follows. With a bound of 1000, a first 0xFF
        // passes with a total of 129, and a second, making 16386, is refused.
        if (byte & 0x80) {
            if (m_lengthBytes == kMaxLengthBytes)
                return QStringLiteral("the broker sent a packet length that is no MQTT length");
            // Refused before its last length byte, once what is known already exceeds the bound.
            if (total > m_maxPacket)
                return QStringLiteral("the broker sent a packet of more than %1 bytes, more than the %2 this "
                                      "client takes")
                    .arg(total)
                    .arg(m_maxPacket);
            continue;
        }
        if (total > m_maxPacket)
            return QStringLiteral("the broker sent a packet of %1 bytes, more than the %2 this client takes")
                .arg(total)
                .arg(m_maxPacket);
        headerDone();
    }
    return std::nullopt;
}

void IncomingPackets::headerDone()
{
    // Set by the header alone; the return code in the body is not looked at.
    if (m_type == kConnack)
        m_connacked = true;
    m_bodyLeft = m_length;
    m_state = m_bodyLeft > 0 ? State::Body : State::Type;
}
