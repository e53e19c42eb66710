#pragma once

#include "device/Line.h"
#include "tests/support/VirtualClock.h"

#include <QByteArray>
#include <algorithm>
#include <functional>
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
