/*
 * Finds the texts for a Modbus exception code in one constant table. Both public functions run the
 * same search and differ in the column they return: the English meaning as a QString, or the
 * monitor's source text as a raw pointer that the caller translates. A code without a row gives an
 * empty string or nullptr.
 */
#include "device/ModbusException.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// Modbus Application Protocol, exception codes 01 .. 0B: the standard English meaning (kt70ctl, the
// device core's describe()) and the monitor's words, which the window translates. 07 has no words in the
// monitor, and 09 is not assigned.
struct ExceptionText {
    ModbusException code;
    const char* english;
    const char* words;
};

// QT_TRANSLATE_NOOP only marks a literal for the translation tools; at run time the pointer still
// leads to the untranslated text.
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
    // The end iterator points past the last row and must not be read, so a code such as 09 becomes
    // nullptr here.
    return it == std::end(kExceptionTexts) ? nullptr : it;
}

} // namespace

QString modbusExceptionMeaning(quint8 code)
{
    const ExceptionText* t = textOf(code);
    return t ? QString::fromLatin1(t->english) : QString();
}

const char* exceptionWordsSource(quint8 code)
{
    const ExceptionText* t = textOf(code);
    // nullptr has two causes: no row at all (09), or a row without monitor words (07).
    return t ? t->words : nullptr;
}
