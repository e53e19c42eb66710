#include "protocol/ExceptionReply.h"

#include "device/Frame.h"
#include "protocol/Conversions.h"
#include "protocol/ModbusException.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// Modbus Application Protocol, exception codes 01 .. 0B: the standard English meaning (kt70ctl, the
// device core's describe()) and the monitor's words, which are translated. 07 has no words in the
// monitor, and 09 is not assigned.
struct ExceptionText {
    ModbusException code;
    const char* english;
    const char* words;
};

constexpr ExceptionText kExceptionTexts[] = {
    {ModbusException::IllegalFunction, "illegal function", QT_TRANSLATE_NOOP("ExceptionReply", "非法功能")},
    {ModbusException::IllegalDataAddress, "illegal data address",
     QT_TRANSLATE_NOOP("ExceptionReply", "非法数据地址")},
    {ModbusException::IllegalDataValue, "illegal data value",
     QT_TRANSLATE_NOOP("ExceptionReply", "非法数据值")},
    {ModbusException::DeviceFailure, "server device failure",
     QT_TRANSLATE_NOOP("ExceptionReply", "从站设备故障")},
    {ModbusException::Acknowledge, "acknowledge",
     QT_TRANSLATE_NOOP("ExceptionReply", "已确认, 处理需要较长时间")},
    {ModbusException::DeviceBusy, "server device busy", QT_TRANSLATE_NOOP("ExceptionReply", "从站设备忙")},
    {ModbusException::NegativeAcknowledge, "negative acknowledge", nullptr},
    {ModbusException::MemoryParityError, "memory parity error",
     QT_TRANSLATE_NOOP("ExceptionReply", "存储奇偶性差错")},
    {ModbusException::GatewayPathUnavailable, "gateway path unavailable",
     QT_TRANSLATE_NOOP("ExceptionReply", "网关路径不可用")},
    {ModbusException::GatewayTargetNoResponse, "gateway target device failed to respond",
     QT_TRANSLATE_NOOP("ExceptionReply", "网关目标设备无响应")},
};

const ExceptionText* textOf(quint8 code)
{
    const auto it = std::find_if(std::begin(kExceptionTexts), std::end(kExceptionTexts),
                                 [code](const ExceptionText& t) { return quint8(t.code) == code; });
    return it == std::end(kExceptionTexts) ? nullptr : it;
}

QString meaning(quint8 code)
{
    const ExceptionText* t = textOf(code);
    return t && t->words ? QCoreApplication::translate("ExceptionReply", t->words) : QString();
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

QString modbusExceptionMeaning(quint8 code)
{
    const ExceptionText* t = textOf(code);
    return t ? QString::fromLatin1(t->english) : QString();
}

QString describeException(const QByteArray& frame)
{
    std::optional<quint8> code;
    if (isMessageByte(frame, Frame::kExceptionCode))
        code = quint8(frame[Frame::kExceptionCode]);
    return describeException(quint8(frame[Frame::kFunction]), code);
}
