#pragma once

#include "device/Line.h"

#include <QString>

#include <memory>

// The line a port name calls for: a serial port (COMn, a device path), a Modbus TCP gateway
// (tcp://HOST:PORT) or a transparent serial server (rtu+tcp://HOST:PORT).
namespace LineFactory {

std::unique_ptr<Line> create(const QString& port);

} // namespace LineFactory
