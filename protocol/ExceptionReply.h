#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Exception replies: the module's function byte with its top bit set, then one exception code.

// The function byte of a checked frame (CRC included) has its top bit set.
bool isExceptionReply(const QByteArray& frame);
// The monitor line of an exception reply, e.g. "异常应答: 功能码 83, 异常码 02 (非法数据地址)".
QString describeException(quint8 function, std::optional<quint8> code);
// The words for an exception code, e.g. "非法数据值" for 03; empty for a code outside the standard list.
QString exceptionWords(quint8 code);
// The same for a checked exception frame; a frame too short to carry a code says so.
QString describeException(const QByteArray& frame);
