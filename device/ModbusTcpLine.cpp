/*
 * Translates between RTU frames and Modbus TCP ADUs on top of another byte line. write() wraps a
 * frame under the next transaction id and marks a reply as awaited. Arriving bytes collect in
 * m_buffer, where takeAdus() cuts off whole ADUs and puts the matching one into m_replies as an
 * RTU frame for readAll(). Refused bytes go through drop(), whose latest reason stays in m_fault
 * until discardInput(), so that replyFault() can explain a missing answer.
 */
#include "device/ModbusTcpLine.h"

#include "device/Frame.h"
#include "device/MbapCodec.h"
#include "device/TcpLine.h"

#include <utility>

namespace {

using G = Outcome::Gateway;

// The PDU length a reply's function and byte count call for; 0 when the function is not one asked.
int expectedPduLength(const QByteArray& pdu)
{
    if (pdu.isEmpty())
        return 0;
    const quint8 function = quint8(pdu[0]);
    // Tested before the switch: with the flag set the function matches no case, and the default
    // would accept it at whatever length it has.
    if (function & Frame::kExceptionFlag)
        return 2; // function and code
    switch (function) {
    case Frame::kReadHolding:
        // A byte count of 4 calls for 2 + 4 = 6 bytes. Without a count byte the 0 differs from the
        // size of 1, so the ADU is dropped as a mismatch.
        return pdu.size() >= 2 ? 2 + quint8(pdu[1]) : 0;
    case Frame::kWriteSingle:
    case Frame::kWriteMultiple:
        return 5; // function, address, value or count
    default:
        return int(pdu.size()); // the engine's matcher refuses the function
    }
}

G faultOf(Mbap::Status status)
{
    switch (status) {
    case Mbap::Status::WrongProtocol:
        return G::WrongProtocol;
    case Mbap::Status::LengthZero:
        return G::LengthZero;
    case Mbap::Status::LengthTooLong:
        return G::LengthBeyondFrame;
    case Mbap::Status::Complete:
    case Mbap::Status::Incomplete:
        break;
    }
    return G::None;
}

} // namespace

// m_own is declared before m_transport and so is initialised first; the reference would otherwise
// bind through an empty pointer.
ModbusTcpLine::ModbusTcpLine(Clock& clock, QObject* parent)
    : Line(parent), m_own(std::make_unique<TcpLine>(clock)), m_transport(*m_own)
{
    connect(&m_transport, &Line::readyRead, this, &ModbusTcpLine::onTransportReady);
    connect(&m_transport, &Line::lost, this, &Line::lost);
}

// m_own stays empty: the caller keeps the transport and must let it outlive this object.
ModbusTcpLine::ModbusTcpLine(Line& transport, QObject* parent) : Line(parent), m_transport(transport)
{
    connect(&m_transport, &Line::readyRead, this, &ModbusTcpLine::onTransportReady);
    connect(&m_transport, &Line::lost, this, &Line::lost);
}

ModbusTcpLine::~ModbusTcpLine() = default;

Outcome ModbusTcpLine::open(const PortSettings& settings)
{
    // Half an ADU left from an earlier connection would shift every header of the new stream.
    m_buffer.clear();
    m_replies.clear();
    m_awaiting = false;
    return m_transport.open(settings);
}

void ModbusTcpLine::close()
{
    m_transport.close();
    m_buffer.clear();
    m_replies.clear();
    m_awaiting = false;
}

bool ModbusTcpLine::isOpen() const
{
    return m_transport.isOpen();
}

PortSettings ModbusTcpLine::settings() const
{
    return m_transport.settings();
}

std::chrono::milliseconds ModbusTcpLine::transitAllowance() const
{
    return m_transport.transitAllowance();
}

Outcome ModbusTcpLine::lossOutcome() const
{
    return Outcome::of(Outcome::Kind::GatewayClosed);
}

std::optional<Outcome> ModbusTcpLine::replyFault() const
{
    // A recorded drop takes precedence over leftover bytes, which are judged only while a request
    // still waits.
    G why = m_fault;
    // What is left is the start of a reply that never came whole.
    if (why == G::None && m_awaiting && !m_buffer.isEmpty())
        why = m_buffer.size() < Mbap::kHeaderLength ? G::Incomplete : G::LengthBeyondFrame;
    if (why == G::None)
        return std::nullopt;
    Outcome o = Outcome::of(Outcome::Kind::GatewayFrame);
    o.gateway = why;
    return o;
}

Outcome ModbusTcpLine::write(const QByteArray& bytes)
{
    // The counter rises only once the ADU is made, so a refused frame leaves the earlier request's
    // id in force. After 65535 both the cast and the increment wrap to 0, which keeps the id sent
    // and the id expected equal.
    const QByteArray adu = Mbap::fromRtu(quint16(m_transaction + 1), bytes);
    if (adu.isEmpty())
        return Outcome::of(Outcome::Kind::WriteFailed);
    ++m_transaction;
    // Set before the bytes go out: a reply delivered from within the transport's write() would
    // otherwise find no request waiting.
    m_awaiting = true;
    const Outcome written = m_transport.write(adu);
    if (written.kind == Outcome::Kind::PortLost)
        return lossOutcome();
    return written;
}

QByteArray ModbusTcpLine::readAll()
{
    return std::exchange(m_replies, QByteArray());
}

void ModbusTcpLine::discardInput()
{
    // m_awaiting is left as it is, so the request still out can be answered by bytes that arrive
    // later.
    m_transport.discardInput();
    m_buffer.clear();
    m_replies.clear();
    m_fault = G::None;
}

void ModbusTcpLine::onTransportReady()
{
    // TCP keeps no message boundaries: one signal may bring part of an ADU or several at once.
    m_buffer.append(m_transport.readAll());
    if (takeAdus())
        emit readyRead();
}

bool ModbusTcpLine::takeAdus()
{
    bool handedOn = false;
    while (!m_buffer.isEmpty()) {
        const Mbap::Decoded d = Mbap::decode(m_buffer);
        if (d.status == Mbap::Status::Incomplete)
            break;
        if (d.status != Mbap::Status::Complete) {
            // Where the next header starts cannot be told: the rest of what came goes with it.
            drop(faultOf(d.status), int(m_buffer.size()));
            break;
        }
        // The first match clears m_awaiting, so a second reply under the same id is dropped here
        // too.
        if (!m_awaiting || d.header.transaction != m_transaction) {
            drop(G::OtherTransaction, d.consumed);
            continue;
        }
        if (expectedPduLength(d.pdu) != d.pdu.size()) {
            drop(G::LengthMismatch, d.consumed);
            continue;
        }
        m_buffer.remove(0, d.consumed);
        m_replies.append(Mbap::toRtu(d.header.unit, d.pdu));
        m_awaiting = false;
        handedOn = true;
    }
    return handedOn;
}

void ModbusTcpLine::drop(Outcome::Gateway why, int count)
{
    // Copied before the removal so that the signal can still carry the bytes. m_fault is set
    // before the emit, so a slot that calls replyFault() already sees this reason.
    const QByteArray bytes = m_buffer.left(count);
    m_buffer.remove(0, count);
    m_fault = why;
    emit dropped(why, bytes);
}
