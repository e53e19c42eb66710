#pragma once

#include "device/Frame.h"
#include "sim/ModbusResponder.h"
#include "sim/ModuleRegisters.h"
#include "tests/support/VirtualClock.h"
#include "tests/trend/ModuleLine.h"
#include "toolkit/LineLender.h"

#include <QByteArray>
#include <map>
#include <optional>

// A module on a scripted line, on the virtual clock, lent the way the main window lends its port. Each
// request is answered by the simulator's register model at the virtual time it arrives, unless the test
// has planned another answer for the poll at that time.
class TrendRig : public LineLender {
public:
    enum class Answer { Normal, Silent, Exception, BadCrc };

    TrendRig()
    {
        line.responder = [this](const QByteArray& request) { return respond(request); };
    }

    // From this virtual time on, requests get this answer (until the next planned change).
    void plan(qint64 fromMs, Answer answer) { m_plan[fromMs] = answer; }
    // Polls until the virtual clock reaches ms.
    void runUntil(qint64 ms) { clock.advance(ms - clock.now()); }

    // LineLender
    Line* borrow(QString* why) override
    {
        ++borrows;
        if (!portOpen) {
            *why = QStringLiteral("串口未打开");
            return nullptr;
        }
        lent = true;
        if (!line.isOpen())
            line.open(settings());
        return &line;
    }
    void giveBack() override
    {
        ++givenBack;
        lent = false;
    }
    bool reconnect() override
    {
        ++reconnects;
        return plugged && line.open(settings()).ok();
    }
    PortSettings settings() const override
    {
        PortSettings s;
        s.port = QStringLiteral("COM3");
        s.baud = 19200;
        s.station = 1;
        return s;
    }

    static ModuleSetup exactModule()
    {
        ModuleSetup s;
        s.drift = false;
        s.hardwareId = 23100;
        return s;
    }

    VirtualClock clock;
    ModuleLine line{clock};
    ModuleRegisters module{exactModule()};
    ModbusResponder responder{module};
    bool portOpen = true;
    bool plugged = true;
    bool lent = false;
    int borrows = 0;
    int givenBack = 0;
    int reconnects = 0;

private:
    Answer answerNow() const
    {
        auto it = m_plan.upper_bound(clock.now());
        return it == m_plan.begin() ? Answer::Normal : std::prev(it)->second;
    }

    ModuleLine::Reply respond(const QByteArray& request)
    {
        module.setElapsed(std::chrono::milliseconds(clock.now()));
        const Answer answer = answerNow();
        if (answer == Answer::Silent)
            return std::nullopt;
        QByteArray reply = responder.respond(request).reply;
        if (reply.isEmpty())
            return std::nullopt;
        if (answer == Answer::Exception)
            reply = Frame::create(quint8(request[0]), quint8(request[1]) | Frame::kExceptionFlag,
                                  QByteArray(1, '\x04'))
                        .bytes();
        if (answer == Answer::BadCrc)
            reply[reply.size() - 1] = char(reply[reply.size() - 1] ^ 0x5A);
        const auto wire = line.settings().wireTime(int(reply.size()) + int(request.size()));
        return std::pair(std::chrono::ceil<std::chrono::milliseconds>(wire).count() + 3, reply);
    }

    std::map<qint64, Answer> m_plan;
};
