#include "protocol/ReplyDecoder.h"

#include "device/Frame.h"
#include "device/RegisterMap.h"
#include "protocol/Conversions.h"
#include "protocol/ExceptionReply.h"
#include "protocol/FrameCodec.h"
#include "protocol/OperationTable.h"

#include <QCoreApplication>

namespace {

// What a channel shows for the sensor fault mark, and how the monitor heads a reply.
QString faultText()
{
    return QCoreApplication::translate("ReplyDecoder", "错误");
}
QString receivedPrefix()
{
    return QCoreApplication::translate("ReplyDecoder", "接收: \r\n");
}

// With temp_High ticked, a code-6 reading outside 24.95..25.05 °C (hundredths) is marked red.
constexpr qint32 kCalibrationLow = 2495;
constexpr qint32 kCalibrationHigh = 2505;

FieldUpdate numberUpdate(const QString& field, qint32 raw, int decimals)
{
    FieldUpdate update;
    update.field = field;
    update.raw = raw;
    update.decimals = decimals;
    return update;
}

// A signed register: its fault mark, else its value scaled as the register that was read is (with temp_High
// ticked, the hundredths register of a channel).
FieldUpdate signedUpdate(const ReadTarget& target, bool colour, qint32 value, bool tempHigh)
{
    const ParamInfo& read = info(target.param);
    if (read.hasFault && value == qint16(read.faultRaw)) {
        FieldUpdate fault;
        fault.field = target.field;
        fault.kind = FieldUpdate::Kind::Fault;
        return fault;
    }
    const int decimals = info(tempHigh && target.ticked ? *target.ticked : target.param).decimals;
    FieldUpdate update = numberUpdate(target.field, value, decimals);
    if (colour && tempHigh) {
        const bool outside = value > kCalibrationHigh || value < kCalibrationLow;
        update.colour = outside ? FieldUpdate::Colour::Red : FieldUpdate::Colour::ButtonText;
    }
    return update;
}

// The i-th register of the reply into its box; nullopt when it is skipped. Signed registers leave their
// value in nums.
std::optional<FieldUpdate> decodeRegister(const Operation& operation, int i, const QVector<quint16>& words,
                                          bool tempHigh, float& nums)
{
    if (i >= words.size())
        return std::nullopt; // a reply with fewer registers than asked fills what it carries
    const ReadTarget& target = operation.reads[i];
    const ParamInfo& p = info(target.param);
    const quint8 high = quint8(words[i] >> 8);
    const quint8 low = quint8(words[i] & 0xFF);
    if (!p.list.empty()) {
        // The low byte selects the entry.
        if (low >= p.list.size())
            return std::nullopt;
        FieldUpdate update;
        update.field = target.field;
        update.kind = FieldUpdate::Kind::Select;
        update.position = low;
        return update;
    }
    if (!p.isSigned)
        return numberUpdate(target.field, high * 256 + low, 0);
    byte_to_Integer(nums, high, low);
    return signedUpdate(target, operation.calibrationColour, qint32(nums), tempHigh);
}

} // namespace

DecodedReply decodeReply(const QByteArray& frame, qint32 pendingCmd, bool tempHigh, float nums)
{
    DecodedReply reply;
    reply.nums = nums;
    // CheckCRC also refuses anything below three bytes.
    if (!CheckCRC(frame, int(frame.size())))
        return reply;
    reply.accepted = true;
    reply.monitorLines << receivedPrefix() + GetHEXString(frame);
    if (isExceptionReply(frame)) {
        reply.monitorLines << describeException(frame);
        return reply;
    }
    if (const Operation* operation = operationAwaiting(pendingCmd)) {
        const QVector<quint16> words = Frame::fromBytes(frame).registers();
        for (int i = 0; i < operation->reads.size(); ++i) {
            if (auto update = decodeRegister(*operation, i, words, tempHigh, reply.nums))
                reply.updates << *update;
        }
    }
    return reply;
}

QString fieldText(const FieldUpdate& update, const QLocale& locale)
{
    switch (update.kind) {
    case FieldUpdate::Kind::Number:
        return scaledText(update.raw, update.decimals, locale);
    case FieldUpdate::Kind::Fault:
        return faultText();
    case FieldUpdate::Kind::Select:
        break;
    }
    return QString();
}

QStringList decodedFields(qint32 pendingCmd)
{
    QStringList fields;
    if (const Operation* operation = operationAwaiting(pendingCmd)) {
        for (const ReadTarget& target : operation->reads)
            fields << target.field;
    }
    return fields;
}
