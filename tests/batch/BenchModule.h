#pragma once

#include "protocol/FrameCodec.h"
#include "sim/ModbusResponder.h"
#include "sim/ModuleRegisters.h"
#include "tests/support/FakeLine.h"

#include <memory>

// One module at a time on a scripted line, as on a production bench: it answers at its own station
// and rate only, takes a new rate once its reply is out (or, with afterRestart, only when the test
// restarts it), and can fall silent after some writes. plugIn() puts a new one at the factory line.
class BenchModule {
public:
    explicit BenchModule(FakeLine& line) : m_line(line)
    {
        line.responder = [this](const QByteArray& request) { return answer(request); };
    }

    void plugIn(quint16 id)
    {
        ModuleSetup s;
        s.drift = false;
        s.hardwareId = id;
        module = std::make_unique<ModuleRegisters>(s);
        m_responder = std::make_unique<ModbusResponder>(*module);
        talkingBaud = 9600;
        talkingStation = 1;
        writesLeft = -1;
    }
    void unplug() { module.reset(); }
    // Power off and on: the module talks at what its registers say.
    void restart()
    {
        talkingBaud = int(module->line().baud);
        talkingStation = quint8(module->station());
    }

    std::unique_ptr<ModuleRegisters> module;
    int talkingBaud = 9600;
    quint8 talkingStation = 1;
    int writesLeft = -1; // writes the module still answers; -1 for all
    bool afterRestart = false;

private:
    FakeLine::Script answer(const QByteArray& request)
    {
        if (!module || m_line.settings().baud != talkingBaud)
            return {};
        const bool isWrite = request.size() > 1 && (request[1] == 0x06 || request[1] == 0x10);
        if (isWrite && writesLeft == 0)
            return {};
        if (isWrite && writesLeft > 0)
            --writesLeft;
        const ModbusResponse r = respond(request);
        if (r.reply.isEmpty())
            return {};
        if (!afterRestart)
            talkingBaud = int(module->line().baud);
        return {{5, r.reply}};
    }

    static QByteArray addressed(QByteArray frame, quint8 station)
    {
        frame[0] = char(station);
        GetCRC(frame, int(frame.size()) - 2, frame[frame.size() - 2], frame[frame.size() - 1]);
        return frame;
    }

    // Until its restart the module still answers at the station it had when it started.
    ModbusResponse respond(const QByteArray& request) const
    {
        if (!afterRestart || request.size() < 4 || quint8(request[0]) != talkingStation)
            return m_responder->respond(request);
        ModbusResponse r = m_responder->respond(addressed(request, quint8(module->station())));
        if (!r.reply.isEmpty())
            r.reply = addressed(r.reply, talkingStation);
        return r;
    }

    FakeLine& m_line;
    std::unique_ptr<ModbusResponder> m_responder;
};
