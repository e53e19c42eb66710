#pragma once

#include <QString>
#include <QtGlobal>

// Exception codes of the Modbus application protocol: what the module answers with, and what the
// tool names in its monitor.
enum class ModbusException : quint8 {
    None = 0,
    IllegalFunction = 0x01,
    IllegalDataAddress = 0x02,
    IllegalDataValue = 0x03,
    DeviceFailure = 0x04,
    Acknowledge = 0x05,
    DeviceBusy = 0x06,
    NegativeAcknowledge = 0x07,
    MemoryParityError = 0x08,
    GatewayPathUnavailable = 0x0A,
    GatewayTargetNoResponse = 0x0B,
};

// The standard English meaning of an exception code, e.g. "illegal data value" for 03; empty for a code
// outside the standard list (01 .. 0B).
QString modbusExceptionMeaning(quint8 code);
// The monitor's words for an exception code as source text of the "ExceptionReply" translation context
// (e.g. "非法数据值" for 03), to be translated where it is shown; nullptr when the monitor has none.
const char* exceptionWordsSource(quint8 code);
