#pragma once

#include "ModbusResponder.h"
#include "ModuleRegisters.h"
#include "VirtualClock.h"
#include "device/Frame.h"
#include "device/Line.h"
#include "trend/LineLender.h"

#include <QByteArray>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A line on the virtual clock with one module behind it: each request's reply, if any, arrives whole
// after the delay the responder gives. One timer serves every reply (the transaction engine has one
// request in flight), so a day of polls costs the clock no more than a minute does.
class ModuleLine : public Line {
public:
    using Reply = std::optional<std::pair<qint64, QByteArray>>; // after ms, bytes
    std::function<Reply(const QByteArray& request)> responder;
    bool keepWriteTimes = true;

    explicit ModuleLine(VirtualClock& clock) : m_clock(clock), m_timer(clock.createTimer())
    {
        connect(m_timer.get(), &Timer::Tick, this, [this] {
            m_timer->setEnabled(false);
            m_input += m_pending;
            m_pending.clear();
            emit readyRead();
        });
    }

    // Unplugged: writes fail until the line is opened again.
    void lose()
    {
        m_lost = true;
        m_timer->setEnabled(false);
        emit lost();
    }
    const std::vector<qint64>& writeTimes() const { return m_writes; }

    Outcome open(const PortSettings& settings) override
    {
        m_settings = settings;
        m_open = true;
        m_lost = false;
        return Outcome::of(Outcome::Kind::Ok);
    }
    void close() override
    {
        m_open = false;
        m_timer->setEnabled(false);
        m_input.clear();
    }
    bool isOpen() const override { return m_open; }
    Outcome write(const QByteArray& bytes) override
    {
        if (!m_open)
            return Outcome::of(Outcome::Kind::NotOpen);
        if (m_lost)
            return Outcome::of(Outcome::Kind::PortLost);
        if (keepWriteTimes)
            m_writes.push_back(m_clock.now());
        if (const Reply reply = responder ? responder(bytes) : Reply()) {
            m_pending = reply->second;
            m_timer->setEnabled(false);
            m_timer->setInterval(int(std::max<qint64>(1, reply->first)));
            m_timer->setEnabled(true);
        }
        return Outcome::of(Outcome::Kind::Ok);
    }
    QByteArray readAll() override { return std::exchange(m_input, QByteArray()); }
    void discardInput() override { m_input.clear(); }
    PortSettings settings() const override { return m_settings; }

private:
    VirtualClock& m_clock;
    std::unique_ptr<Timer> m_timer;
    PortSettings m_settings;
    QByteArray m_input;
    QByteArray m_pending;
    std::vector<qint64> m_writes;
    bool m_open = false;
    bool m_lost = false;
};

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
