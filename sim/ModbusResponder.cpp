#include "sim/ModbusResponder.h"

#include "device/Frame.h"
#include "protocol/FrameCodec.h"
#include "sim/ModuleRegisters.h"

namespace {

constexpr int kFixedRequestLength = 8;  // address, function, register, value or count, CRC
constexpr int kWriteMultipleHeader = 7; // address, function, register, count, byte count

quint16 wordAt(const QByteArray& frame, int index)
{
    return quint16((quint8(frame[index]) << 8) | quint8(frame[index + 1]));
}

void appendWord(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

ModbusResponse answered(QByteArray message)
{
    return {ModbusResponse::Outcome::Answered, ModbusException::None, AppendCRC(std::move(message))};
}

ModbusResponse exceptionReply(const QByteArray& frame, ModbusException code)
{
    QByteArray message;
    message.append(frame[0]);
    message.append(char(quint8(frame[1]) | Frame::kExceptionFlag));
    message.append(char(code));
    return {ModbusResponse::Outcome::Exception, code, AppendCRC(message)};
}

ModbusResponse silent(ModbusResponse::Outcome outcome)
{
    return {outcome, ModbusException::None, {}};
}

} // namespace

QString ModbusResponse::text() const
{
    switch (outcome) {
    case Outcome::Answered:
        return QStringLiteral("answered");
    case Outcome::Exception:
        return QStringLiteral("exception %1").arg(int(exception), 2, 10, QLatin1Char('0'));
    case Outcome::TooShort:
        return QStringLiteral("no reply: too short");
    case Outcome::BadCrc:
        return QStringLiteral("no reply: wrong CRC");
    case Outcome::OtherStation:
        return QStringLiteral("no reply: other station");
    case Outcome::Muted:
        return QStringLiteral("no reply: muted");
    case Outcome::Collision:
        return QStringLiteral("no reply: 00 with several stations");
    }
    return {};
}

ModbusResponder::ModbusResponder(ModuleRegisters& registers) : m_registers(registers) {}

ModbusResponse ModbusResponder::respond(const QByteArray& frame)
{
    if (frame.size() < kMinFrame)
        return silent(ModbusResponse::Outcome::TooShort);
    if (!CheckCRC(frame, int(frame.size())))
        return silent(ModbusResponse::Outcome::BadCrc);
    const quint8 address = quint8(frame[0]);
    if (address != m_registers.station() && address != kAnyStation)
        return silent(ModbusResponse::Outcome::OtherStation);
    switch (quint8(frame[1])) {
    case Frame::kReadHolding:
        return readHolding(frame);
    case Frame::kWriteSingle:
        return writeSingle(frame);
    case Frame::kWriteMultiple:
        return writeMultiple(frame);
    default:
        return exceptionReply(frame, ModbusException::IllegalFunction);
    }
}

ModbusResponse ModbusResponder::readHolding(const QByteArray& frame) const
{
    if (frame.size() != kFixedRequestLength)
        return exceptionReply(frame, ModbusException::IllegalDataValue);
    const quint16 first = wordAt(frame, 2);
    const int count = wordAt(frame, 4);
    if (count < 1 || count > kMaxReadCount)
        return exceptionReply(frame, ModbusException::IllegalDataValue);
    if (!ModuleRegisters::isMapped(first, count))
        return exceptionReply(frame, ModbusException::IllegalDataAddress);

    QByteArray message = frame.left(2);
    message.append(char(count * 2));
    for (int i = 0; i < count; ++i)
        appendWord(message, m_registers.read(quint16(first + i)));
    return answered(message);
}

ModbusResponse ModbusResponder::writeSingle(const QByteArray& frame)
{
    if (frame.size() != kFixedRequestLength)
        return exceptionReply(frame, ModbusException::IllegalDataValue);
    const quint16 reg = wordAt(frame, 2);
    const quint16 value = wordAt(frame, 4);
    const ModbusException refusal = m_registers.checkWrite(reg, value);
    if (refusal != ModbusException::None)
        return exceptionReply(frame, refusal);
    m_registers.write(reg, value);
    return answered(frame.left(6)); // the echo of the request
}

// Every register is checked before any is written, so a refused request changes nothing.
ModbusResponse ModbusResponder::writeMultiple(const QByteArray& frame)
{
    if (frame.size() < kWriteMultipleHeader + 2)
        return exceptionReply(frame, ModbusException::IllegalDataValue);
    const quint16 first = wordAt(frame, 2);
    const int count = wordAt(frame, 4);
    const int byteCount = quint8(frame[6]);
    if (count < 1 || count > kMaxWriteCount || byteCount != count * 2 ||
        frame.size() != kWriteMultipleHeader + byteCount + 2)
        return exceptionReply(frame, ModbusException::IllegalDataValue);
    if (!ModuleRegisters::isMapped(first, count))
        return exceptionReply(frame, ModbusException::IllegalDataAddress);

    auto valueOf = [&frame](int i) { return wordAt(frame, kWriteMultipleHeader + 2 * i); };
    for (int i = 0; i < count; ++i) {
        const ModbusException refusal = m_registers.checkWrite(quint16(first + i), valueOf(i));
        if (refusal != ModbusException::None)
            return exceptionReply(frame, refusal);
    }
    for (int i = 0; i < count; ++i)
        m_registers.write(quint16(first + i), valueOf(i));
    return answered(frame.left(6));
}
