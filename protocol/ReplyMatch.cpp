#include "protocol/ReplyMatch.h"

#include "protocol/Conversions.h"

#include <QCoreApplication>

QString describeMismatch(Outcome::Echo echo, const Frame& request, const Frame& reply)
{
    using E = Outcome::Echo;
    switch (echo) {
    case E::None:
        return {};
    case E::Station:
        return QCoreApplication::translate("ReplyMatch", "站地址为 %1, 请求的是 %2")
            .arg(byteText(reply.station()), byteText(request.station()));
    case E::Function:
        return QCoreApplication::translate("ReplyMatch", "功能码为 %1, 请求的是 %2")
            .arg(byteText(reply.function()), byteText(request.function()));
    case E::Address:
    case E::Count:
    case E::Value:
    case E::Length:
        break;
    }
    // A read's reply carries a register count of its own: a count other than asked is a length that
    // does not fit the request.
    return QCoreApplication::translate("ReplyMatch", "长度 %1 字节与请求不符").arg(reply.size());
}
