#include "protocol/RequestTable.h"

#include "device/Frame.h"
#include "protocol/Conversions.h"
#include "protocol/FrameCodec.h"
#include "protocol/InputError.h"
#include "protocol/OperationTable.h"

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

using Action = Operation::Action;

std::optional<Refusal> missingSelection(const Operation& row, const FieldSource& fields)
{
    for (const WriteOperand& operand : row.writes)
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
void noteValue(const WriteOperand& operand, const FieldSource& fields, const QLocale& locale, qint32 value,
               QVector<ValueNote>& notes)
{
    const QString typed = fields.text(operand.field);
    if (isRounded(*operand.typed, typed, locale))
        notes.append({operand.field, *operand.typed, ValueNote::Kind::Rounded, typed, value});
    const std::optional<ValueLimits> range = documentedRangeOf(*operand.typed);
    if (range && (value < range->min || value > range->max))
        notes.append({operand.field, *operand.typed, ValueNote::Kind::OutsideDocumentedRange, typed, value});
}

std::optional<Refusal> readWords(const Operation& row, const FieldSource& fields, const QLocale& locale,
                                 QVector<quint16>& words, QVector<ValueNote>& notes)
{
    for (const WriteOperand& operand : row.writes) {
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

// The request as it goes out, built from the row: no text stands between the table and the wire.
Frame frameOf(quint8 station, const Operation& row, bool tempHigh, const QVector<quint16>& words)
{
    const quint16 first = row.firstRegister(tempHigh);
    Frame frame;
    if (row.action == Action::Read)
        frame = Frame::readHolding(station, first, quint16(row.reads.size()));
    else if (words.size() == 1)
        frame = Frame::writeSingle(station, first, words.front());
    else
        frame = Frame::writeMultiple(station, first, words);
    return frame;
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
    const Operation* row = operationOfButton(button);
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
        request.writtenRegister = row->firstRegister(false);
        request.words = words;
    }
    request.pendingCmd = row->action == Action::Read ? row->pendingCmd : 0;
    request.changes = row->changes;
    request.frame = frameOf(quint8(station), *row, fields.checked(kTempHighField), words);
    request.frameText = GetHEXString(request.frame.bytes().chopped(Frame::kCrcBytes));
    return request;
}

QStringList requestButtons()
{
    QStringList buttons;
    for (const Operation& row : operations())
        buttons << row.button;
    return buttons;
}

QString requestLabel(const QString& button)
{
    const Operation* row = operationOfButton(button);
    return row && *row->label ? QCoreApplication::translate("RequestTable", row->label) : QString();
}
