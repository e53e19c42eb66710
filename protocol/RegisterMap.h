#pragma once

#include <QtGlobal>

// The module's holding registers.
namespace Reg {

constexpr quint16 StationAddress = 0x0001;    // unsigned
constexpr quint16 BaudPosition = 0x0003;      // position in the baud list, 0..11
constexpr quint16 StopBitsPosition = 0x0008;  // position in the stop-bit list, 0..2
constexpr quint16 ParityPosition = 0x0009;    // position in the parity list, 0..2
constexpr quint16 ModuleTemperature = 0x0020; // signed tenths of a degree
constexpr quint16 HardwareId = 0x0021;        // unsigned
constexpr quint16 Ch1Temperature = 0x0028;    // signed tenths
constexpr quint16 Ch2Temperature = 0x0029;
constexpr quint16 Ch1TemperatureHundredths = 0x003C; // signed hundredths
constexpr quint16 Ch2TemperatureHundredths = 0x003D;
constexpr quint16 Ch1Resistance = 0x0050; // unsigned ohms
constexpr quint16 Ch2Resistance = 0x0051;
constexpr quint16 Ch1Offset = 0x01F4; // signed tenths
constexpr quint16 Ch2Offset = 0x01F5;
constexpr quint16 Ch1BValue = 0x0258; // written signed, read unsigned
constexpr quint16 Ch2BValue = 0x0259;

// The module's baud list by position (the "bt" list); position 0 ("不支持") has no rate.
constexpr qint32 kModuleBaudRates[] = {0,     600,   1200,  2400,  4800,  9600,
                                       19200, 38400, 43000, 56000, 57600, 115200};

// What a temperature register holds while its sensor is open or shorted.
constexpr qint16 kSensorFault = -2048;

// Modbus function codes in use.
constexpr quint8 kReadHolding = 0x03;
constexpr quint8 kWriteSingle = 0x06;
constexpr quint8 kWriteMultiple = 0x10;
constexpr quint8 kExceptionFlag = 0x80;

} // namespace Reg
