#include "protocol/RequestTable.h"

#include "protocol/Conversions.h"
#include "protocol/InputError.h"
#include "protocol/RegisterMap.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

const QString kStationField = QStringLiteral("Slaveaddr");
const QString kTempHighField = QStringLiteral("temp_High");
// No icon, and the line break belongs to the text.
QString selectFirstText()
{
    return QCoreApplication::translate("RequestTable", "请先选择\r\n");
}

enum class Action { Read, Write, Reset };

// A word the request writes: a typed number from a box, or the selected position of a list.
struct Operand {
    QString field;
    std::optional<ValueKind> typed; // nullopt: list position
};

struct Row {
    QString button;
    const char* label = "";
    Action action = Action::Read;
    quint16 reg = 0;
    quint16 count = 1;                // registers read
    std::optional<quint16> tickedReg; // read instead while temp_High is ticked
    QVector<Operand> operands;        // one: write single register; more: write multiple registers
    qint32 pendingCmd = 0;            // decoding of the reply to a read; writes always await 0
    QVector<FieldChange> changes;
};

FieldChange setText(const QString& field, const QString& text)
{
    return {field, FieldChange::Kind::SetText, text};
}
FieldChange blank(const QString& field)
{
    return setText(field, QStringLiteral(" "));
}
FieldChange empty(const QString& field)
{
    return setText(field, QString());
}
FieldChange unselect(const QString& field)
{
    return {field, FieldChange::Kind::ClearSelection, QString()};
}

Operand offset(const QString& field)
{
    return {field, ValueKind::OffsetTenths};
}
Operand bValue(const QString& field)
{
    return {field, ValueKind::BValue};
}
Operand newStation(const QString& field)
{
    return {field, ValueKind::NewStationAddress};
}
Operand listPosition(const QString& field)
{
    return {field, std::nullopt};
}

Row read(const QString& button, const char* label, quint16 reg, quint16 count, qint32 pendingCmd,
         QVector<FieldChange> changes, std::optional<quint16> tickedReg = std::nullopt)
{
    return {button, label, Action::Read, reg, count, tickedReg, {}, pendingCmd, std::move(changes)};
}
Row write(const QString& button, const char* label, quint16 reg, QVector<Operand> operands)
{
    return {button, label, Action::Write, reg, 0, std::nullopt, std::move(operands), 0, {}};
}
Row reset(const QString& button, QVector<FieldChange> changes)
{
    return {button, "", Action::Reset, 0, 0, std::nullopt, {}, 0, std::move(changes)};
}

const QVector<Row>& table()
{
    using namespace Reg;
    const QString ch1B = QStringLiteral("Array_type_CH1");
    const QString ch2B = QStringLiteral("Array_type_CH2");
    static const QVector<Row> rows = {
        // Frame3, live temperatures; temp_High reads the hundredths registers instead.
        read("Command8", QT_TRANSLATE_NOOP("RequestTable", "读取CH1"), Ch1Temperature, 1, 2, {blank("CH1")},
             Ch1TemperatureHundredths),
        read("Command9", QT_TRANSLATE_NOOP("RequestTable", "读取CH2"), Ch2Temperature, 1, 3, {blank("CH2")},
             Ch2TemperatureHundredths),
        read("Command12", QT_TRANSLATE_NOOP("RequestTable", "读取CH1和CH2"), Ch1Temperature, 2, 6,
             {blank("CH1"), blank("CH2")}, Ch1TemperatureHundredths),
        // Frame2, offsets.
        write("Command3", QT_TRANSLATE_NOOP("RequestTable", "设置CH1偏移值"), Ch1Offset, {offset("just1")}),
        read("Command2", QT_TRANSLATE_NOOP("RequestTable", "读取CH1偏移值"), Ch1Offset, 1, 31,
             {blank("just1")}),
        write("Command13", QT_TRANSLATE_NOOP("RequestTable", "设置CH2偏移值"), Ch2Offset, {offset("just2")}),
        read("Command14", QT_TRANSLATE_NOOP("RequestTable", "读取CH2偏移值"), Ch2Offset, 1, 32,
             {blank("just2")}),
        write("Command19", QT_TRANSLATE_NOOP("RequestTable", "设置所有偏移值"), Ch1Offset,
              {offset("just1"), offset("just2")}),
        read("Command22", QT_TRANSLATE_NOOP("RequestTable", "读取所有偏移值"), Ch1Offset, 2, 39,
             {blank("just1"), blank("just2")}),
        reset("Command24", {setText("just1", "0"), setText("just2", "0")}),
        // Frame4, sensor B values.
        write("Command26", QT_TRANSLATE_NOOP("RequestTable", "设置CH1 B值"), Ch1BValue, {bValue(ch1B)}),
        read("Command27", QT_TRANSLATE_NOOP("RequestTable", "读取CH1 B值"), Ch1BValue, 1, 20, {empty(ch1B)}),
        write("Command41", QT_TRANSLATE_NOOP("RequestTable", "设置CH2 B值"), Ch2BValue, {bValue(ch2B)}),
        read("Command40", QT_TRANSLATE_NOOP("RequestTable", "读取CH2 B值"), Ch2BValue, 1, 21, {empty(ch2B)}),
        write("Command55", QT_TRANSLATE_NOOP("RequestTable", "设置所有B值"), Ch1BValue,
              {bValue(ch1B), bValue(ch2B)}),
        read("Command54", QT_TRANSLATE_NOOP("RequestTable", "读取所有B值"), Ch1BValue, 2, 28,
             {empty(ch1B), empty(ch2B)}),
        reset("Command56", {setText(ch1B, "3950"), setText(ch2B, "3950")}),
        // Frame5, station address; Frame7, baud rate; Frame6, module temperature; Frame11, ID.
        write("Command21", QT_TRANSLATE_NOOP("RequestTable", "设置站地址"), StationAddress,
              {newStation("fhGPRSaddr")}),
        read("Command20", QT_TRANSLATE_NOOP("RequestTable", "读取站地址"), StationAddress, 1, 9,
             {blank("fhGPRSaddr")}),
        write("Command6", QT_TRANSLATE_NOOP("RequestTable", "设置波特率"), BaudPosition,
              {listPosition("bt")}),
        read("Command7", QT_TRANSLATE_NOOP("RequestTable", "读取波特率"), BaudPosition, 1, 10, {}),
        read("Command25", QT_TRANSLATE_NOOP("RequestTable", "读取模块温度"), ModuleTemperature, 1, 8, {}),
        read("Command58", QT_TRANSLATE_NOOP("RequestTable", "读取ID"), HardwareId, 1, 7, {}),
        // The hidden frames: Frame8 resistances, Frame23 parity, Frame24 stop bits.
        read("Command70", QT_TRANSLATE_NOOP("RequestTable", "读取CH1阻值"), Ch1Resistance, 1, 50,
             {empty("RES0")}),
        read("Command69", QT_TRANSLATE_NOOP("RequestTable", "读取CH2阻值"), Ch2Resistance, 1, 51,
             {empty("RES1")}),
        read("Command66", QT_TRANSLATE_NOOP("RequestTable", "读取所有阻值"), Ch1Resistance, 2, 58,
             {empty("RES0"), empty("RES1")}),
        write("Command60", QT_TRANSLATE_NOOP("RequestTable", "设置校验"), ParityPosition,
              {listPosition("usart_PS")}),
        read("Command57", QT_TRANSLATE_NOOP("RequestTable", "读取校验"), ParityPosition, 1, 41,
             {unselect("usart_PS")}),
        write("Command64", QT_TRANSLATE_NOOP("RequestTable", "设置停止位"), StopBitsPosition,
              {listPosition("usart_stop")}),
        read("Command65", QT_TRANSLATE_NOOP("RequestTable", "读取停止位"), StopBitsPosition, 1, 40,
             {unselect("usart_stop")}),
    };
    return rows;
}

const Row* findRow(const QString& button)
{
    const QVector<Row>& rows = table();
    const auto it =
        std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.button == button; });
    return it == rows.end() ? nullptr : &*it;
}

std::optional<Refusal> missingSelection(const Row& row, const FieldSource& fields)
{
    for (const Operand& operand : row.operands)
        if (!operand.typed && fields.position(operand.field) < 0)
            return Refusal{selectFirstText(), false};
    return std::nullopt;
}

// The typed value of a box, or the refusal naming it.
std::optional<Refusal> readTyped(const QString& field, ValueKind kind, const FieldSource& fields,
                                 const QLocale& locale, qint32& value)
{
    const ConvertedValue converted = convertTyped(kind, fields.text(field), locale);
    if (!converted.ok())
        return Refusal{describe(InputError{field, kind, *converted.error}, locale), true};
    value = converted.value;
    return std::nullopt;
}

// What the technician is told about a typed value before it goes out.
void noteValue(const Operand& operand, const FieldSource& fields, const QLocale& locale, qint32 value,
               QVector<ValueNote>& notes)
{
    const QString typed = fields.text(operand.field);
    if (isRounded(*operand.typed, typed, locale))
        notes.append({operand.field, *operand.typed, ValueNote::Kind::Rounded, typed, value});
    const std::optional<ValueLimits> range = documentedRangeOf(*operand.typed);
    if (range && (value < range->min || value > range->max))
        notes.append({operand.field, *operand.typed, ValueNote::Kind::OutsideDocumentedRange, typed, value});
}

std::optional<Refusal> readWords(const Row& row, const FieldSource& fields, const QLocale& locale,
                                 QVector<quint16>& words, QVector<ValueNote>& notes)
{
    for (const Operand& operand : row.operands) {
        qint32 value = 0;
        if (!operand.typed)
            value = fields.position(operand.field); // already known to be selected
        else if (auto refusal = readTyped(operand.field, *operand.typed, fields, locale, value))
            return refusal;
        if (operand.typed)
            noteValue(operand, fields, locale, value, notes);
        words.append(quint16(value)); // signed values go out as two's complement
    }
    return std::nullopt;
}

QString frameText(quint8 station, const Row& row, bool tempHigh, const QVector<quint16>& words)
{
    QStringList pieces{byteText(station)};
    if (row.action == Action::Read) {
        const quint16 reg = tempHigh && row.tickedReg ? *row.tickedReg : row.reg;
        pieces << byteText(Reg::kReadHolding) << wordText(reg) << wordText(row.count);
    } else if (words.size() == 1) {
        pieces << byteText(Reg::kWriteSingle) << wordText(row.reg) << wordText(words.front());
    } else {
        pieces << byteText(Reg::kWriteMultiple) << wordText(row.reg) << wordText(quint16(words.size()))
               << byteText(quint8(2 * words.size()));
        for (const quint16 word : words)
            pieces << wordText(word);
    }
    return pieces.join(QLatin1Char(' '));
}

} // namespace

Request composeRequest(const QString& button, const FieldSource& fields)
{
    return composeRequest(button, fields, QLocale());
}

Request composeRequest(const QString& button, const FieldSource& fields, const QLocale& locale)
{
    Request request;
    request.button = button;
    const Row* row = findRow(button);
    if (!row)
        return request;
    if (row->action == Action::Reset) {
        request.changes = row->changes;
        return request;
    }

    qint32 station = 0;
    QVector<quint16> words;
    request.refusal = missingSelection(*row, fields);
    if (!request.refusal)
        request.refusal = readTyped(kStationField, ValueKind::StationAddress, fields, locale, station);
    if (!request.refusal)
        request.refusal = readWords(*row, fields, locale, words, request.notes);
    if (request.refusal) {
        request.notes.clear();
        return request;
    }

    request.sends = true;
    request.label = QCoreApplication::translate("RequestTable", row->label);
    if (row->action == Action::Write) {
        request.writtenRegister = row->reg;
        request.words = words;
    }
    request.pendingCmd = row->action == Action::Read ? row->pendingCmd : 0;
    request.changes = row->changes;
    request.frameText = frameText(quint8(station), *row, fields.checked(kTempHighField), words);
    return request;
}

QStringList requestButtons()
{
    QStringList buttons;
    for (const Row& row : table())
        buttons << row.button;
    return buttons;
}

QString requestLabel(const QString& button)
{
    const Row* row = findRow(button);
    return row && *row->label ? QCoreApplication::translate("RequestTable", row->label) : QString();
}
