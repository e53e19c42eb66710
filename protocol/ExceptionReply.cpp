#include "protocol/ExceptionReply.h"

#include "device/Frame.h"
#include "device/ModbusException.h"
#include "protocol/Conversions.h"

#include <QCoreApplication>

namespace {

QString meaning(quint8 code)
{
    const char* words = exceptionWordsSource(code);
    return words ? QCoreApplication::translate("ExceptionReply", words) : QString();
}

bool isMessageByte(const QByteArray& frame, int index)
{
    return index < frame.size() - Frame::kCrcBytes;
}

} // namespace

bool isExceptionReply(const QByteArray& frame)
{
    return isMessageByte(frame, Frame::kFunction) &&
           (quint8(frame[Frame::kFunction]) & Frame::kExceptionFlag);
}

QString describeException(quint8 function, std::optional<quint8> code)
{
    QString line =
        QCoreApplication::translate("ExceptionReply", "异常应答: 功能码 %1").arg(byteText(function));
    if (!code)
        return line + QCoreApplication::translate("ExceptionReply", ", 无异常码");
    line += QCoreApplication::translate("ExceptionReply", ", 异常码 %1").arg(byteText(*code));
    const QString text = meaning(*code);
    return text.isEmpty() ? line : line + QStringLiteral(" (%1)").arg(text);
}

QString exceptionWords(quint8 code)
{
    return meaning(code);
}

QString describeException(const QByteArray& frame)
{
    std::optional<quint8> code;
    if (isMessageByte(frame, Frame::kExceptionCode))
        code = quint8(frame[Frame::kExceptionCode]);
    return describeException(quint8(frame[Frame::kFunction]), code);
}
