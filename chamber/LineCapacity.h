#pragma once

#include "device/Param.h"
#include "device/PortSettings.h"

#include <QVector>

#include <chrono>

// What one RS-485 line carries when every station is polled in turn: each poll is its request and
// reply on the wire, the silence of 3.5 characters after each frame (1.75 ms above 19200 bit/s, as
// Modbus over Serial Line fixes it) and the module's time to start answering.
struct LineCapacity {
    // What a module takes to start its answer, beyond the silence that ends the request.
    static constexpr std::chrono::microseconds kModuleTurnaround{10000};

    PortSettings settings;
    QVector<Param> params; // read from every station each cycle
    std::chrono::microseconds turnaround = kModuleTurnaround;

    // One station's poll on the wire, turnaround included.
    std::chrono::microseconds perStation() const;
    // The frames and silences alone: what the rate itself allows.
    std::chrono::microseconds wireOnly() const;
    // The shortest interval that polls every one of stations once, rounded up to whole milliseconds.
    std::chrono::milliseconds shortestInterval(int stations) const;
    // Polls a second the wire alone could carry.
    double wireLimitedRate() const;
};
