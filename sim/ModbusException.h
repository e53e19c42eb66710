#pragma once

#include <QtGlobal>

// Exception codes of the Modbus application protocol that the module answers with.
enum class ModbusException : quint8 {
    None = 0,
    IllegalFunction = 0x01,
    IllegalDataAddress = 0x02,
    IllegalDataValue = 0x03,
};
