#pragma once

#include "device/Param.h"
#include "device/PortSettings.h"

#include <QVector>

#include <chrono>

// What one RS-485 line carries when every station is polled in turn: each poll is its request and
// reply on the wire, the silence of 3.5 characters after each frame (1.75 ms above 19200 bit/s, as
// Modbus over Serial Line fixes it) and the module's time to start answering: a guess until the
// modules' first answers show what they take.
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
    // What a module took to start its answer in a poll whose round trip (request out to reply in) was
    // roundTrip: the round trip less the frames on the wire and the silence that ends the request,
    // taking the shortest reply so that the turnaround is not underrated.
    std::chrono::microseconds turnaroundOf(std::chrono::milliseconds roundTrip) const;
    // The turnaround to plan with once the largest one of a cycle is known: round trips are whole
    // milliseconds of the clock, and a loaded line varies a little from cycle to cycle.
    static std::chrono::microseconds withMargin(std::chrono::microseconds seen);
};
