#pragma once

#include "device/Frame.h"
#include "device/ModbusException.h"

#include <QByteArray>
#include <QString>

class ModuleRegisters;

// What became of one request frame.
struct ModbusResponse {
    enum class Outcome {
        Answered,     // a normal reply
        Exception,    // an exception reply
        TooShort,     // fewer bytes than address, function and check sequence: no reply
        BadCrc,       // check sequence wrong: no reply, like the real module
        OtherStation, // addressed to another station: no reply
        Muted,        // the station has fallen silent: no reply, nothing taken
        Collision,    // 00 on a line with several stations, whose replies would collide: none answers
    };
    Outcome outcome = Outcome::TooShort;
    ModbusException exception = ModbusException::None;
    QByteArray reply; // with its check sequence; empty when nothing is sent

    // "answered", "exception 02", "no reply: wrong CRC", ...
    QString text() const;
};

// Modbus RTU slave over the module's registers: functions 03, 06 and 16, at the module's station address
// and at address 00, which this module answers like its own. Replies carry the request's address byte.
class ModbusResponder {
public:
    static constexpr int kMinFrame = 4;        // address, function, two check bytes
    static constexpr int kMaxReadCount = 125;  // registers per read
    static constexpr int kMaxWriteCount = 123; // registers per write: the most one RTU frame carries
    static constexpr quint8 kAnyStation = 0x00;

    explicit ModbusResponder(ModuleRegisters& registers);

    ModbusResponse respond(const QByteArray& frame);

private:
    ModbusResponse readHolding(const Frame& frame) const;
    ModbusResponse writeSingle(const Frame& frame);
    ModbusResponse writeMultiple(const Frame& frame);

    ModuleRegisters& m_registers;
};
