#pragma once

#include "device/Line.h"

#include <QByteArray>

#include <functional>
#include <memory>

class Timer;
class VirtualClock;

// A line of simulated modules on the virtual clock for long runs: one reply in flight, served by one
// timer, so that a simulated day costs no memory of its own (a scripted test line keeps every event).
class BusLine : public Line {
    Q_OBJECT
public:
    // The reply to a request, empty for none.
    using Answer = std::function<QByteArray(const QByteArray& request)>;

    BusLine(VirtualClock& clock, Answer answer);
    ~BusLine() override;

    Outcome open(const PortSettings& settings) override;
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    Outcome write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    void discardInput() override { m_input.clear(); }
    PortSettings settings() const override { return m_settings; }

private:
    void onTick();

    Answer m_answer;
    std::unique_ptr<Timer> m_timer;
    PortSettings m_settings;
    bool m_open = false;
    QByteArray m_pending;
    QByteArray m_input;
};
