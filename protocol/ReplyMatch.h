#pragma once

#include <QByteArray>
#include <QString>

// Whether a checked reply answers the request that is waiting, and whether a write was carried out.
// Both frames carry their CRC; the reply has passed its check.

enum class ReplyFit {
    Fits,
    OtherStation,  // another station answered (only for a request to a station other than 0)
    OtherFunction, // neither the request's function code nor its exception form
    WrongLength,   // the frame's length does not fit its function (and, for a read, its byte count)
};

ReplyFit replyFit(const QByteArray& request, const QByteArray& reply);
// What was wrong, e.g. "站地址为 07, 请求的是 01"; empty for Fits.
QString describeMismatch(ReplyFit fit, const QByteArray& request, const QByteArray& reply);

enum class WriteCheck {
    NotAWrite,
    Confirmed,          // function 06: the echo equals the request; 16: address and count equal
    EchoDiffers,        // function 06
    AddressCountDiffer, // function 16
};

// For a fitting, non-exception reply.
WriteCheck checkWrite(const QByteArray& request, const QByteArray& reply);
