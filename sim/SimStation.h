#pragma once

#include "sim/ModbusResponder.h"
#include "sim/ModuleRegisters.h"

#include <QByteArray>

#include <optional>

// One module on the line: its registers, its Modbus answers, and the faults that make it fall silent.
class SimStation {
public:
    explicit SimStation(const ModuleSetup& setup);
    SimStation(const SimStation&) = delete;
    SimStation& operator=(const SimStation&) = delete;

    ModuleRegisters& registers() { return m_registers; }
    const ModuleRegisters& registers() const { return m_registers; }

    // A muted station hears requests but answers none and takes no write.
    ModbusResponse respond(const QByteArray& frame);
    void setMuted(bool muted);
    bool muted() const { return m_muted; }
    // Answers `writes` more write requests; the next one finds it silent (and is not taken), as a module
    // that dies during a series of writes. Reads in between are answered. Unmuting ends it.
    void muteAfterWrites(int writes) { m_writesLeft = writes; }

private:
    ModuleRegisters m_registers;
    ModbusResponder m_responder;
    bool m_muted = false;
    std::optional<int> m_writesLeft;
};
