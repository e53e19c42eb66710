/*
 * Answers one request frame from the module's registers, or says why it stays silent. respond()
 * first drops frames that are too short, damaged or meant for another station; what is left gets a
 * reply, normal or exception, according to its function. The handlers test the form of the request
 * first, then its registers and values, and write only when nothing is refused. The outcome
 * travels with the reply bytes, so that text() can describe it.
 */
#include "sim/ModbusResponder.h"

#include "device/Frame.h"
#include "protocol/FrameCodec.h"
#include "sim/ModuleRegisters.h"

namespace {

constexpr int kFixedRequestLength = 8;  // address, function, register, value or count, CRC
constexpr int kWriteMultipleHeader = 7; // address, function, register, count, byte count

// Modbus sends the high byte first: 0x1234 goes out as 12 34.
void appendWord(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

ModbusResponse answered(const Frame& reply)
{
    return {ModbusResponse::Outcome::Answered, ModbusException::None, reply.bytes()};
}

// The function code comes back with the exception flag set, which is how the master tells this
// from a normal reply; the only data byte is the code.
ModbusResponse exceptionReply(const Frame& request, ModbusException code)
{
    const Frame reply = Frame::create(request.station(), quint8(request.function() | Frame::kExceptionFlag),
                                      QByteArray(1, char(code)));
    return {ModbusResponse::Outcome::Exception, code, reply.bytes()};
}

// The echo a write is answered with: its station, function, register and value or count.
Frame echoOf(const Frame& request)
{
    QByteArray data;
    appendWord(data, request.address());
    // A single write is echoed with its value, a multiple write with its register count and
    // without its values.
    appendWord(data, request.function() == Frame::kWriteSingle ? request.value() : request.count());
    return Frame::create(request.station(), request.function(), data);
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
    // Reached only by a value outside the enumerators.
    return {};
}

ModbusResponder::ModbusResponder(ModuleRegisters& registers) : m_registers(registers) {}

ModbusResponse ModbusResponder::respond(const QByteArray& bytes)
{
    if (bytes.size() < kMinFrame)
        return silent(ModbusResponse::Outcome::TooShort);
    // The check sequence is tested before a field is read, as a damaged frame may carry a wrong
    // address or function.
    if (!CheckCRC(bytes, int(bytes.size())))
        return silent(ModbusResponse::Outcome::BadCrc);
    const Frame frame = Frame::fromBytes(bytes);
    const quint8 address = frame.station();
    if (address != m_registers.station() && address != kAnyStation)
        return silent(ModbusResponse::Outcome::OtherStation);
    switch (frame.function()) {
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

ModbusResponse ModbusResponder::readHolding(const Frame& frame) const
{
    if (frame.size() != kFixedRequestLength)
        return exceptionReply(frame, ModbusException::IllegalDataValue);
    const quint16 first = frame.address();
    const int count = frame.count();
    // The upper limit keeps the reply's byte count within one byte: 125 registers make 250.
    if (count < 1 || count > kMaxReadCount)
        return exceptionReply(frame, ModbusException::IllegalDataValue);
    if (!ModuleRegisters::isMapped(first, count))
        return exceptionReply(frame, ModbusException::IllegalDataAddress);

    QByteArray data;
    data.append(char(count * 2));
    for (int i = 0; i < count; ++i)
        appendWord(data, m_registers.read(quint16(first + i)));
    return answered(Frame::create(frame.station(), frame.function(), data));
}

ModbusResponse ModbusResponder::writeSingle(const Frame& frame)
{
    if (frame.size() != kFixedRequestLength)
        return exceptionReply(frame, ModbusException::IllegalDataValue);
    const quint16 reg = frame.address();
    const quint16 value = frame.value();
    // checkWrite() judges the register and the value together, and its code goes into the reply as
    // it is.
    const ModbusException refusal = m_registers.checkWrite(reg, value);
    if (refusal != ModbusException::None)
        return exceptionReply(frame, refusal);
    m_registers.write(reg, value);
    // The echo is built from the request and not from a read back, so a write that the register
    // did not take is acknowledged all the same.
    return answered(echoOf(frame));
}

// Every register is checked before any is written, so a refused request changes nothing.
ModbusResponse ModbusResponder::writeMultiple(const Frame& frame)
{
    if (frame.size() < kWriteMultipleHeader + Frame::kCrcBytes)
        return exceptionReply(frame, ModbusException::IllegalDataValue);
    const quint16 first = frame.address();
    const int count = frame.count();
    const QVector<quint16> values = frame.writtenValues();
    // The byte count must say two bytes a register, and the frame hold them all.
    const int byteCount = frame.size() - kWriteMultipleHeader - Frame::kCrcBytes;
    // Two registers make a 13-byte frame: 13 - 7 - 2 leaves 4, which is 2 * 2. Rebuilding the
    // request from its values and comparing whole frames covers the bytes not tested singly, such
    // as the byte count field.
    if (count < 1 || count > kMaxWriteCount || byteCount != count * 2 || values.size() != count ||
        Frame::writeMultiple(frame.station(), first, values) != frame)
        return exceptionReply(frame, ModbusException::IllegalDataValue);
    if (!ModuleRegisters::isMapped(first, count))
        return exceptionReply(frame, ModbusException::IllegalDataAddress);

    auto valueOf = [&values](int i) { return values[i]; };
    for (int i = 0; i < count; ++i) {
        // Each check sees the registers as they stood before this request, without the earlier
        // values of the same request applied.
        const ModbusException refusal = m_registers.checkWrite(quint16(first + i), valueOf(i));
        if (refusal != ModbusException::None)
            return exceptionReply(frame, refusal);
    }
    for (int i = 0; i < count; ++i)
        m_registers.write(quint16(first + i), valueOf(i));
    return answered(echoOf(frame));
}
