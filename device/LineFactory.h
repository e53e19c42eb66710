#pragma once

#include "device/Line.h"

#include <QString>

#include <memory>

class Clock;

// The line a port name calls for: a serial port (COMn, a device path), a Modbus TCP gateway
// (tcp://HOST:PORT) or a transparent serial server (rtu+tcp://HOST:PORT).
namespace LineFactory {

// clock: what a network line waits for its connection on.
std::unique_ptr<Line> create(const QString& port, Clock& clock);

} // namespace LineFactory
