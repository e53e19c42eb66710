#include "protocol/ReplyMatch.h"

#include "device/Frame.h"
#include "protocol/Conversions.h"

#include <QCoreApplication>

namespace {

quint8 byteAt(const QByteArray& frame, int index)
{
    return index < frame.size() ? quint8(frame[index]) : 0;
}

int expectedLength(const QByteArray& reply)
{
    const quint8 function = byteAt(reply, Frame::kFunction);
    if (function & Frame::kExceptionFlag)
        return Frame::kExceptionLength;
    if (function == Frame::kReadHolding)
        return Frame::kReadReplyOverhead + byteAt(reply, Frame::kByteCount);
    return Frame::kEchoReplyLength;
}

// A read reply carries whole registers, no more than were asked for; fewer are decoded as far as
// they go.
bool readCountFits(const QByteArray& request, const QByteArray& reply)
{
    const int asked = byteAt(request, Frame::kCount) * 256 + byteAt(request, Frame::kCount + 1);
    const int bytes = byteAt(reply, Frame::kByteCount);
    return bytes > 0 && bytes % 2 == 0 && bytes <= 2 * asked;
}

} // namespace

ReplyFit replyFit(const QByteArray& request, const QByteArray& reply)
{
    const quint8 station = byteAt(request, Frame::kStation);
    if (station != 0 && byteAt(reply, Frame::kStation) != station)
        return ReplyFit::OtherStation;
    const quint8 function = byteAt(request, Frame::kFunction);
    const quint8 answered = byteAt(reply, Frame::kFunction);
    if (answered != function && answered != (function | Frame::kExceptionFlag))
        return ReplyFit::OtherFunction;
    if (reply.size() != expectedLength(reply))
        return ReplyFit::WrongLength;
    if (answered == Frame::kReadHolding && !readCountFits(request, reply))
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
            .arg(byteText(byteAt(reply, Frame::kStation)), byteText(byteAt(request, Frame::kStation)));
    case ReplyFit::OtherFunction:
        return QCoreApplication::translate("ReplyMatch", "功能码为 %1, 请求的是 %2")
            .arg(byteText(byteAt(reply, Frame::kFunction)), byteText(byteAt(request, Frame::kFunction)));
    case ReplyFit::WrongLength:
        return QCoreApplication::translate("ReplyMatch", "长度 %1 字节与请求不符").arg(reply.size());
    }
    return {};
}

WriteCheck checkWrite(const QByteArray& request, const QByteArray& reply)
{
    const quint8 function = byteAt(request, Frame::kFunction);
    if (function == Frame::kWriteSingle)
        return reply == request ? WriteCheck::Confirmed : WriteCheck::EchoDiffers;
    if (function != Frame::kWriteMultiple)
        return WriteCheck::NotAWrite;
    // Address, function, register and count: the six bytes before the request's byte count.
    constexpr int kHeader = 6;
    const bool same =
        reply.size() >= kHeader + Frame::kCrcBytes && request.left(kHeader) == reply.left(kHeader);
    return same ? WriteCheck::Confirmed : WriteCheck::AddressCountDiffer;
}
