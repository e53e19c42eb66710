#include "protocol/ReplyDecoder.h"

#include "protocol/Conversions.h"
#include "protocol/ExceptionReply.h"
#include "protocol/FrameCodec.h"
#include "protocol/RegisterMap.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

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

// Reply layout: address, function, byte count, data words high byte first, two CRC bytes.
constexpr int kFirstDataByte = 3;
constexpr int kCrcBytes = 2;

constexpr int kBaudListSize = 12;
constexpr int kStopBitsListSize = 3;
constexpr int kParityListSize = 3;

enum class Show {
    Unsigned,            // whole decimal number 0..65535
    Tenths,              // signed, tenths; no fault mark (offsets)
    TenthsOrFault,       // signed, tenths; "错误" for the fault mark (module temperature)
    Temperature,         // signed, "错误" for the fault mark, hundredths with temp_High else tenths
    ColouredTemperature, // Temperature, and with temp_High the calibration colour
    ListPosition,        // the register's low byte selects a list entry
};

struct Step {
    const char* field;
    Show show;
    int start;    // index of the register's high byte
    int listSize; // for ListPosition
};

struct Decoding {
    qint32 pendingCmd;
    std::vector<Step> steps;
};

constexpr int kFirst = kFirstDataByte;
constexpr int kSecond = kFirstDataByte + 2;

const std::vector<Decoding>& table()
{
    constexpr const char* ch1B = "Array_type_CH1";
    constexpr const char* ch2B = "Array_type_CH2";
    static const std::vector<Decoding> rows = {
        {2, {{"CH1", Show::Temperature, kFirst, 0}}},
        {3, {{"CH2", Show::Temperature, kFirst, 0}}},
        {6, {{"CH1", Show::ColouredTemperature, kFirst, 0}, {"CH2", Show::ColouredTemperature, kSecond, 0}}},
        {7, {{"random_ID", Show::Unsigned, kFirst, 0}}},
        {8, {{"NtcTemp", Show::TenthsOrFault, kFirst, 0}}},
        {9, {{"fhGPRSaddr", Show::Unsigned, kFirst, 0}}},
        {10, {{"bt", Show::ListPosition, kFirst, kBaudListSize}}},
        {20, {{ch1B, Show::Unsigned, kFirst, 0}}},
        {21, {{ch2B, Show::Unsigned, kFirst, 0}}},
        {28, {{ch1B, Show::Unsigned, kFirst, 0}, {ch2B, Show::Unsigned, kSecond, 0}}},
        {31, {{"just1", Show::Tenths, kFirst, 0}}},
        {32, {{"just2", Show::Tenths, kFirst, 0}}},
        {39, {{"just1", Show::Tenths, kFirst, 0}, {"just2", Show::Tenths, kSecond, 0}}},
        {40, {{"usart_stop", Show::ListPosition, kFirst, kStopBitsListSize}}},
        {41, {{"usart_PS", Show::ListPosition, kFirst, kParityListSize}}},
        {50, {{"RES0", Show::Unsigned, kFirst, 0}}},
        {51, {{"RES1", Show::Unsigned, kFirst, 0}}},
        {58, {{"RES0", Show::Unsigned, kFirst, 0}, {"RES1", Show::Unsigned, kSecond, 0}}},
    };
    return rows;
}

const Decoding* findDecoding(qint32 pendingCmd)
{
    const std::vector<Decoding>& rows = table();
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const Decoding& row) { return row.pendingCmd == pendingCmd; });
    return it == rows.end() ? nullptr : &*it;
}

// Both bytes of the register at start lie between the byte count and the CRC.
bool holdsRegister(const QByteArray& frame, int start)
{
    return start >= kFirstDataByte && start + 1 < frame.size() - kCrcBytes;
}

FieldUpdate textUpdate(const char* field, const QString& text)
{
    FieldUpdate update;
    update.field = QString::fromLatin1(field);
    update.text = text;
    return update;
}

FieldUpdate signedUpdate(const Step& step, qint32 value, bool tempHigh, const QLocale& locale)
{
    const bool faultMarked = step.show == Show::TenthsOrFault || step.show == Show::Temperature ||
                             step.show == Show::ColouredTemperature;
    if (faultMarked && value == Reg::kSensorFault)
        return textUpdate(step.field, faultText());
    const bool hundredths = tempHigh && step.show != Show::Tenths && step.show != Show::TenthsOrFault;
    FieldUpdate update = textUpdate(step.field, scaledText(value, hundredths ? 2 : 1, locale));
    if (step.show == Show::ColouredTemperature && tempHigh) {
        const bool outside = value > kCalibrationHigh || value < kCalibrationLow;
        update.colour = outside ? FieldUpdate::Colour::Red : FieldUpdate::Colour::ButtonText;
    }
    return update;
}

// One step; nullopt when it is skipped. Signed steps leave their value in nums.
std::optional<FieldUpdate> runStep(const Step& step, const QByteArray& frame, bool tempHigh, float& nums,
                                   const QLocale& locale)
{
    if (!holdsRegister(frame, step.start))
        return std::nullopt;
    const quint8 high = quint8(frame[step.start]);
    const quint8 low = quint8(frame[step.start + 1]);
    switch (step.show) {
    case Show::Unsigned:
        return textUpdate(step.field, QString::number(high * 256 + low));
    case Show::ListPosition: {
        if (low >= step.listSize)
            return std::nullopt;
        FieldUpdate update;
        update.field = QString::fromLatin1(step.field);
        update.kind = FieldUpdate::Kind::Select;
        update.position = low;
        return update;
    }
    default:
        byte_to_Integer(nums, high, low);
        return signedUpdate(step, qint32(nums), tempHigh, locale);
    }
}

} // namespace

DecodedReply decodeReply(const QByteArray& frame, qint32 pendingCmd, bool tempHigh, float nums,
                         const QLocale& locale)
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
    if (const Decoding* decoding = findDecoding(pendingCmd))
        for (const Step& step : decoding->steps)
            if (auto update = runStep(step, frame, tempHigh, reply.nums, locale))
                reply.updates << *update;
    return reply;
}

QStringList decodedFields(qint32 pendingCmd)
{
    QStringList fields;
    if (const Decoding* decoding = findDecoding(pendingCmd))
        for (const Step& step : decoding->steps)
            fields << QString::fromLatin1(step.field);
    return fields;
}
