#include "protocol/ReplyMatch.h"

#include "protocol/Conversions.h"
#include "protocol/RegisterMap.h"

#include <QCoreApplication>

namespace {

constexpr int kStation = 0;
constexpr int kFunction = 1;
constexpr int kByteCount = 2;
constexpr int kCrcBytes = 2;
constexpr int kExceptionLength = 5;   // address, function, code, CRC
constexpr int kWriteReplyLength = 8;  // address, function, register, value or count, CRC
constexpr int kReadReplyOverhead = 5; // address, function, byte count, CRC
constexpr int kRequestCountIndex = 4; // high byte of the register count of a read request

quint8 byteAt(const QByteArray& frame, int index)
{
    return index < frame.size() ? quint8(frame[index]) : 0;
}

int expectedLength(const QByteArray& reply)
{
    const quint8 function = byteAt(reply, kFunction);
    if (function & Reg::kExceptionFlag)
        return kExceptionLength;
    if (function == Reg::kReadHolding)
        return kReadReplyOverhead + byteAt(reply, kByteCount);
    return kWriteReplyLength;
}

// A read reply carries whole registers, no more than were asked for; fewer are decoded as far as
// they go.
bool readCountFits(const QByteArray& request, const QByteArray& reply)
{
    const int asked = byteAt(request, kRequestCountIndex) * 256 + byteAt(request, kRequestCountIndex + 1);
    const int bytes = byteAt(reply, kByteCount);
    return bytes > 0 && bytes % 2 == 0 && bytes <= 2 * asked;
}

} // namespace

ReplyFit replyFit(const QByteArray& request, const QByteArray& reply)
{
    const quint8 station = byteAt(request, kStation);
    if (station != 0 && byteAt(reply, kStation) != station)
        return ReplyFit::OtherStation;
    const quint8 function = byteAt(request, kFunction);
    const quint8 answered = byteAt(reply, kFunction);
    if (answered != function && answered != (function | Reg::kExceptionFlag))
        return ReplyFit::OtherFunction;
    if (reply.size() != expectedLength(reply))
        return ReplyFit::WrongLength;
    if (answered == Reg::kReadHolding && !readCountFits(request, reply))
        return ReplyFit::WrongLength;
    return ReplyFit::Fits;
}

QString describeMismatch(ReplyFit fit, const QByteArray& request, const QByteArray& reply)
{
    switch (fit) {
    case ReplyFit::Fits:
        return {};
    case ReplyFit::OtherStation:
        return QCoreApplication::translate("ReplyMatch", "站地址为 %1, 请求的是 %2")
            .arg(byteText(byteAt(reply, kStation)), byteText(byteAt(request, kStation)));
    case ReplyFit::OtherFunction:
        return QCoreApplication::translate("ReplyMatch", "功能码为 %1, 请求的是 %2")
            .arg(byteText(byteAt(reply, kFunction)), byteText(byteAt(request, kFunction)));
    case ReplyFit::WrongLength:
        return QCoreApplication::translate("ReplyMatch", "长度 %1 字节与请求不符").arg(reply.size());
    }
    return {};
}

WriteCheck checkWrite(const QByteArray& request, const QByteArray& reply)
{
    const quint8 function = byteAt(request, kFunction);
    if (function == Reg::kWriteSingle)
        return reply == request ? WriteCheck::Confirmed : WriteCheck::EchoDiffers;
    if (function != Reg::kWriteMultiple)
        return WriteCheck::NotAWrite;
    // Address, function, register and count: the six bytes before the request's byte count.
    constexpr int kHeader = 6;
    const bool same = reply.size() >= kHeader + kCrcBytes && request.left(kHeader) == reply.left(kHeader);
    return same ? WriteCheck::Confirmed : WriteCheck::AddressCountDiffer;
}
