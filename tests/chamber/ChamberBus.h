#pragma once

#include "device/TransactionEngine.h"
#include "sim/ModbusResponder.h"
#include "sim/ModuleRegisters.h"
#include "tests/support/FakeLine.h"
#include "tests/support/VirtualClock.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Many simulated modules on one scripted line on the virtual clock: each request goes to the module
// at its station, which answers after the reply's wire time and a short turnaround, unless muted. The
// chamber's temperature follows profile (elapsed ms -> °C) and each module adds its own offset.
struct ChamberBus {
    static constexpr int kTurnaroundMs = 3;

    // ownEngine: an engine of the bus's own on the line; a window under test brings its own instead.
    explicit ChamberBus(QList<int> stations, int baud = 115200, bool ownEngine = true)
    {
        PortSettings s;
        s.baud = baud;
        line.open(s);
        if (ownEngine)
            engine = std::make_unique<TransactionEngine>(line, clock);
        for (const int st : stations) {
            ModuleSetup setup;
            setup.station = quint16(st);
            setup.drift = false;
            setup.hardwareId = quint16(23100 + st);
            modules[st] = std::make_unique<ModuleRegisters>(setup);
            responders[st] = std::make_unique<ModbusResponder>(*modules[st]);
        }
        line.responder = [this](const QByteArray& request) -> FakeLine::Script {
            const int st = quint8(request.at(0));
            ++requests[st];
            sentAt[st].push_back(clock.now());
            if (muted.count(st) || !modules.count(st))
                return {};
            ModuleRegisters& m = *modules[st];
            m.setElapsed(std::chrono::milliseconds(clock.now()));
            const double t = profile(clock.now()) + offset[st];
            m.setBath(0, t); // channels count from 0 here
            m.setBath(1, t);
            const ModbusResponse r = responders[st]->respond(request);
            if (r.reply.isEmpty())
                return {};
            const auto wire = line.settings().wireTime(int(request.size() + r.reply.size()));
            const int turnaround = turnaroundMs.count(st) ? turnaroundMs[st] : kTurnaroundMs;
            return {{std::chrono::ceil<std::chrono::milliseconds>(wire).count() + turnaround, r.reply}};
        };
    }

    VirtualClock clock;
    FakeLine line{clock};
    std::unique_ptr<TransactionEngine> engine;
    std::map<int, std::unique_ptr<ModuleRegisters>> modules;
    std::map<int, std::unique_ptr<ModbusResponder>> responders;
    std::map<int, double> offset;
    std::map<int, int> requests;               // every request sent to a station, answered or not
    std::map<int, std::vector<qint64>> sentAt; // when each of them was sent
    std::map<int, int> turnaroundMs;           // a station's own turnaround, kTurnaroundMs when none
    std::set<int> muted;
    std::function<double(qint64)> profile = [](qint64) { return 25.0; };
};
