#include "protocol/OperationTable.h"

#include "device/RegisterMap.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

using Action = Operation::Action;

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

ReadTarget into(Param param, const QString& field, std::optional<Param> ticked = std::nullopt)
{
    return {param, ticked, field};
}

WriteOperand offset(Param param, const QString& field)
{
    return {param, field, ValueKind::OffsetTenths};
}
WriteOperand bValue(Param param, const QString& field)
{
    return {param, field, ValueKind::BValue};
}
WriteOperand newStation(const QString& field)
{
    return {Param::Address, field, ValueKind::NewStationAddress};
}
WriteOperand listPosition(Param param, const QString& field)
{
    return {param, field, std::nullopt};
}

Operation read(const QString& button, const char* label, qint32 pendingCmd, QVector<ReadTarget> reads,
               QVector<FieldChange> changes)
{
    return {button, label, Action::Read, pendingCmd, std::move(reads), {}, std::move(changes)};
}
Operation write(const QString& button, const char* label, QVector<WriteOperand> writes)
{
    return {button, label, Action::Write, 0, {}, std::move(writes), {}};
}
Operation reset(const QString& button, QVector<FieldChange> changes)
{
    return {button, "", Action::Reset, 0, {}, {}, std::move(changes)};
}
Operation coloured(Operation operation)
{
    operation.calibrationColour = true;
    return operation;
}

QVector<Operation> buildTable()
{
    using P = Param;
    const QString ch1B = QStringLiteral("Array_type_CH1");
    const QString ch2B = QStringLiteral("Array_type_CH2");
    return {
        // Frame3, live temperatures; temp_High reads the hundredths registers instead.
        read("Command8", QT_TRANSLATE_NOOP("RequestTable", "读取CH1"), 2, {into(P::Ch1, "CH1", P::Ch1Fine)},
             {blank("CH1")}),
        read("Command9", QT_TRANSLATE_NOOP("RequestTable", "读取CH2"), 3, {into(P::Ch2, "CH2", P::Ch2Fine)},
             {blank("CH2")}),
        coloured(read("Command12", QT_TRANSLATE_NOOP("RequestTable", "读取CH1和CH2"), 6,
                      {into(P::Ch1, "CH1", P::Ch1Fine), into(P::Ch2, "CH2", P::Ch2Fine)},
                      {blank("CH1"), blank("CH2")})),
        // Frame2, offsets.
        write("Command3", QT_TRANSLATE_NOOP("RequestTable", "设置CH1偏移值"), {offset(P::Offset1, "just1")}),
        read("Command2", QT_TRANSLATE_NOOP("RequestTable", "读取CH1偏移值"), 31, {into(P::Offset1, "just1")},
             {blank("just1")}),
        write("Command13", QT_TRANSLATE_NOOP("RequestTable", "设置CH2偏移值"), {offset(P::Offset2, "just2")}),
        read("Command14", QT_TRANSLATE_NOOP("RequestTable", "读取CH2偏移值"), 32, {into(P::Offset2, "just2")},
             {blank("just2")}),
        write("Command19", QT_TRANSLATE_NOOP("RequestTable", "设置所有偏移值"),
              {offset(P::Offset1, "just1"), offset(P::Offset2, "just2")}),
        read("Command22", QT_TRANSLATE_NOOP("RequestTable", "读取所有偏移值"), 39,
             {into(P::Offset1, "just1"), into(P::Offset2, "just2")}, {blank("just1"), blank("just2")}),
        reset("Command24", {setText("just1", "0"), setText("just2", "0")}),
        // Frame4, sensor B values.
        write("Command26", QT_TRANSLATE_NOOP("RequestTable", "设置CH1 B值"), {bValue(P::B1, ch1B)}),
        read("Command27", QT_TRANSLATE_NOOP("RequestTable", "读取CH1 B值"), 20, {into(P::B1, ch1B)},
             {empty(ch1B)}),
        write("Command41", QT_TRANSLATE_NOOP("RequestTable", "设置CH2 B值"), {bValue(P::B2, ch2B)}),
        read("Command40", QT_TRANSLATE_NOOP("RequestTable", "读取CH2 B值"), 21, {into(P::B2, ch2B)},
             {empty(ch2B)}),
        write("Command55", QT_TRANSLATE_NOOP("RequestTable", "设置所有B值"),
              {bValue(P::B1, ch1B), bValue(P::B2, ch2B)}),
        read("Command54", QT_TRANSLATE_NOOP("RequestTable", "读取所有B值"), 28,
             {into(P::B1, ch1B), into(P::B2, ch2B)}, {empty(ch1B), empty(ch2B)}),
        reset("Command56", {setText(ch1B, "3950"), setText(ch2B, "3950")}),
        // Frame5, station address; Frame7, baud rate; Frame6, module temperature; Frame11, ID.
        write("Command21", QT_TRANSLATE_NOOP("RequestTable", "设置站地址"), {newStation("fhGPRSaddr")}),
        read("Command20", QT_TRANSLATE_NOOP("RequestTable", "读取站地址"), 9,
             {into(P::Address, "fhGPRSaddr")}, {blank("fhGPRSaddr")}),
        write("Command6", QT_TRANSLATE_NOOP("RequestTable", "设置波特率"), {listPosition(P::Baud, "bt")}),
        read("Command7", QT_TRANSLATE_NOOP("RequestTable", "读取波特率"), 10, {into(P::Baud, "bt")}, {}),
        read("Command25", QT_TRANSLATE_NOOP("RequestTable", "读取模块温度"), 8,
             {into(P::ModuleTemp, "NtcTemp")}, {}),
        read("Command58", QT_TRANSLATE_NOOP("RequestTable", "读取ID"), 7, {into(P::Id, "random_ID")}, {}),
        // The hidden frames: Frame8 resistances, Frame23 parity, Frame24 stop bits.
        read("Command70", QT_TRANSLATE_NOOP("RequestTable", "读取CH1阻值"), 50, {into(P::Res1, "RES0")},
             {empty("RES0")}),
        read("Command69", QT_TRANSLATE_NOOP("RequestTable", "读取CH2阻值"), 51, {into(P::Res2, "RES1")},
             {empty("RES1")}),
        read("Command66", QT_TRANSLATE_NOOP("RequestTable", "读取所有阻值"), 58,
             {into(P::Res1, "RES0"), into(P::Res2, "RES1")}, {empty("RES0"), empty("RES1")}),
        write("Command60", QT_TRANSLATE_NOOP("RequestTable", "设置校验"),
              {listPosition(P::Parity, "usart_PS")}),
        read("Command57", QT_TRANSLATE_NOOP("RequestTable", "读取校验"), 41, {into(P::Parity, "usart_PS")},
             {unselect("usart_PS")}),
        write("Command64", QT_TRANSLATE_NOOP("RequestTable", "设置停止位"),
              {listPosition(P::Stop, "usart_stop")}),
        read("Command65", QT_TRANSLATE_NOOP("RequestTable", "读取停止位"), 40, {into(P::Stop, "usart_stop")},
             {unselect("usart_stop")}),
    };
}

} // namespace

quint16 Operation::firstRegister(bool tempHigh) const
{
    if (!writes.isEmpty())
        return registerOf(writes.front().param);
    if (reads.isEmpty())
        return 0;
    const ReadTarget& first = reads.front();
    return registerOf(tempHigh && first.ticked ? *first.ticked : first.param);
}

const QVector<Operation>& operations()
{
    static const QVector<Operation> table = buildTable();
    return table;
}

const Operation* operationOfButton(const QString& button)
{
    const QVector<Operation>& table = operations();
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const Operation& o) { return o.button == button; });
    return it == table.end() ? nullptr : &*it;
}

const Operation* operationAwaiting(qint32 pendingCmd)
{
    const QVector<Operation>& table = operations();
    const auto it = std::find_if(table.begin(), table.end(), [&](const Operation& o) {
        return o.action == Action::Read && o.pendingCmd == pendingCmd;
    });
    return it == table.end() ? nullptr : &*it;
}
