#pragma once

#include <QByteArray>
#include <QtGlobal>

// The Modbus TCP application header (Modbus Messaging on TCP/IP Implementation Guide): transaction id,
// protocol id 0, the length of what follows (unit id and PDU), unit id. Values in, bytes out and back:
// no state, so the line that uses it and the simulator share one reading of a header.
namespace Mbap {

constexpr int kHeaderLength = 7; // transaction, protocol, length (two bytes each), unit
constexpr int kLengthBytes = 6;  // the bytes before the ones the length field counts
constexpr quint16 kProtocol = 0;
constexpr int kMaxLength = 254; // unit id and the largest PDU, 253 bytes
constexpr int kDefaultPort = 502;

struct Header {
    quint16 transaction = 0;
    quint16 protocol = kProtocol;
    quint16 length = 0; // unit id plus PDU
    quint8 unit = 0;

    friend bool operator==(const Header&, const Header&) = default;
};

// What the first bytes of a stream hold.
enum class Status {
    Complete,      // a whole header and the PDU its length counts
    Incomplete,    // too few bytes yet: a header, or the PDU it announces, has not all arrived
    WrongProtocol, // a protocol id other than 0
    LengthZero,    // a length that leaves no room for the unit id
    LengthTooLong, // a length beyond the largest frame
};

struct Decoded {
    Status status = Status::Incomplete;
    Header header;    // read whenever seven bytes are in
    QByteArray pdu;   // Complete: function and data
    int consumed = 0; // Complete: header and PDU
};

QByteArray encode(const Header& header, const QByteArray& pdu);
// The ADU at the start of bytes.
Decoded decode(const QByteArray& bytes);

// An RTU frame (station, PDU, check sequence) as an ADU; empty when rtu is too short to hold a PDU.
QByteArray fromRtu(quint16 transaction, const QByteArray& rtu);
// Unit id and PDU as an RTU frame, its check sequence made here.
QByteArray toRtu(quint8 unit, const QByteArray& pdu);

} // namespace Mbap
