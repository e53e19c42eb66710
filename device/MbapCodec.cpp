#include "device/MbapCodec.h"

#include "device/Frame.h"

namespace Mbap {

namespace {

quint16 wordAt(const QByteArray& bytes, int at)
{
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

void appendWord(QByteArray& bytes, quint16 word)
{
    bytes.append(char(word >> 8));
    bytes.append(char(word & 0xFF));
}

} // namespace

QByteArray encode(const Header& header, const QByteArray& pdu)
{
    QByteArray adu;
    adu.reserve(kHeaderLength + pdu.size());
    appendWord(adu, header.transaction);
    appendWord(adu, header.protocol);
    appendWord(adu, header.length);
    adu.append(char(header.unit));
    return adu + pdu;
}

Decoded decode(const QByteArray& bytes)
{
    Decoded d;
    if (bytes.size() < kHeaderLength)
        return d;
    d.header = {wordAt(bytes, 0), wordAt(bytes, 2), wordAt(bytes, 4), quint8(bytes[6])};
    if (d.header.protocol != kProtocol)
        d.status = Status::WrongProtocol;
    else if (d.header.length == 0)
        d.status = Status::LengthZero;
    else if (d.header.length > kMaxLength)
        d.status = Status::LengthTooLong;
    else if (bytes.size() < kLengthBytes + d.header.length)
        d.status = Status::Incomplete;
    else {
        d.status = Status::Complete;
        d.consumed = kLengthBytes + d.header.length;
        d.pdu = bytes.mid(kHeaderLength, d.consumed - kHeaderLength);
    }
    return d;
}

QByteArray fromRtu(quint16 transaction, const QByteArray& rtu)
{
    // Station and function at least, then the check sequence the ADU does without.
    if (rtu.size() < Frame::kMinFrame)
        return {};
    const QByteArray pdu = rtu.mid(1, rtu.size() - 1 - Frame::kCrcBytes);
    return encode({transaction, kProtocol, quint16(1 + pdu.size()), quint8(rtu[0])}, pdu);
}

QByteArray toRtu(quint8 unit, const QByteArray& pdu)
{
    return Frame::fromMessage(char(unit) + pdu).bytes();
}

} // namespace Mbap
