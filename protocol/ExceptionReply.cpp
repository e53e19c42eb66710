#include "protocol/ExceptionReply.h"

#include "device/Frame.h"
#include "protocol/Conversions.h"
#include "protocol/ModbusException.h"

#include <QCoreApplication>

namespace {

// The exception codes of the Modbus application protocol.
QString meaning(quint8 code)
{
    switch (ModbusException(code)) {
    case ModbusException::IllegalFunction:
        return QCoreApplication::translate("ExceptionReply", "非法功能");
    case ModbusException::IllegalDataAddress:
        return QCoreApplication::translate("ExceptionReply", "非法数据地址");
    case ModbusException::IllegalDataValue:
        return QCoreApplication::translate("ExceptionReply", "非法数据值");
    case ModbusException::DeviceFailure:
        return QCoreApplication::translate("ExceptionReply", "从站设备故障");
    case ModbusException::Acknowledge:
        return QCoreApplication::translate("ExceptionReply", "已确认, 处理需要较长时间");
    case ModbusException::DeviceBusy:
        return QCoreApplication::translate("ExceptionReply", "从站设备忙");
    case ModbusException::MemoryParityError:
        return QCoreApplication::translate("ExceptionReply", "存储奇偶性差错");
    case ModbusException::GatewayPathUnavailable:
        return QCoreApplication::translate("ExceptionReply", "网关路径不可用");
    case ModbusException::GatewayTargetNoResponse:
        return QCoreApplication::translate("ExceptionReply", "网关目标设备无响应");
    case ModbusException::None:
        break;
    }
    return {};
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
