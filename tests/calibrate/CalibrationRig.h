#pragma once

#include "sim/ModbusResponder.h"
#include "sim/ModuleRegisters.h"
#include "tests/support/FakeLine.h"
#include "tests/support/VirtualClock.h"

#include <chrono>

// A simulated module on a scripted line, on the virtual clock: each request is answered by the
// simulator's register model (sensor physics included) at the virtual time it arrives.
struct CalibrationRig {
    static constexpr quint16 kModuleId = 23100;
    // A sensor whose true B is 5 % above the 3950 the module is configured with.
    static constexpr double kTrueB = 3950.0 * 1.05;

    static ModuleSetup setup()
    {
        ModuleSetup s;
        s.drift = false;
        s.hardwareId = kModuleId;
        s.sensors[0] = {10000.0, kTrueB};
        s.channelCelsius = {0.0, 24.6};
        return s;
    }

    CalibrationRig()
    {
        line.open(PortSettings{QStringLiteral("COM3"), 19200});
        line.responder = [this](const QByteArray& request) -> FakeLine::Script {
            module.setElapsed(std::chrono::milliseconds(clock.now()));
            const QByteArray reply = responder.respond(request).reply;
            if (reply.isEmpty())
                return {};
            const auto wire = line.settings().wireTime(int(reply.size() + request.size()));
            return {{std::chrono::ceil<std::chrono::milliseconds>(wire).count() + 3, reply}};
        };
    }

    // Frames sent with function 06 or 16: writes.
    int writesSent() const
    {
        int n = 0;
        for (const FakeLine::Write& w : line.writes())
            n += w.bytes.size() > 1 && (quint8(w.bytes[1]) == 0x06 || quint8(w.bytes[1]) == 0x10);
        return n;
    }

    VirtualClock clock;
    FakeLine line{clock};
    ModuleRegisters module{setup()};
    ModbusResponder responder{module};
};
