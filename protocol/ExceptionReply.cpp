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

} // namespace

bool isExceptionReply(const QByteArray& frame)
{
    // The function byte lies before the check sequence.
    const Frame f = Frame::fromBytes(frame);
    return f.size() >= Frame::kMinFrame && f.isException();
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
    const Frame f = Frame::fromBytes(frame);
    std::optional<quint8> code;
    if (f.size() >= Frame::kExceptionLength)
        code = f.exceptionCode();
    return describeException(f.function(), code);
}
