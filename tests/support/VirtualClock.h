#pragma once

#include "base/Clock.h"

#include <QtGlobal>
#include <functional>
#include <vector>

class VirtualTimer;

// A clock that moves only when a test advances it. Due timers fire in order of their due time,
// timers due at the same moment in the order they were armed.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(quint32 tickBase = 0);
    ~VirtualClock() override;

    std::unique_ptr<Timer> createTimer() override;
    quint32 tickCount() const override { return quint32(m_now + m_tickBase); }
    void processEvents() override;

    // Moves time forward by ms, firing every timer that falls due on the way.
    void advance(qint64 ms);
    // Advances in small steps until pred holds or limitMs have passed; true when it held.
    bool advanceUntil(const std::function<bool()>& pred, qint64 limitMs, qint64 stepMs = 1);
    qint64 now() const { return m_now; }

    int processEventsCalls() const { return m_processEventsCalls; }
    // Runs inside processEvents, standing in for the window events that would run there.
    std::function<void()> onProcessEvents;

private:
    friend class VirtualTimer;
    void add(VirtualTimer* t);
    void remove(VirtualTimer* t);
    quint64 nextSequence() { return ++m_sequence; }
    VirtualTimer* nextDue(qint64 limit) const;

    qint64 m_now = 0;
    quint32 m_tickBase;
    quint64 m_sequence = 0;
    int m_processEventsCalls = 0;
    std::vector<VirtualTimer*> m_timers;
};

class VirtualTimer : public Timer {
    Q_OBJECT
public:
    explicit VirtualTimer(VirtualClock& clock);
    ~VirtualTimer() override;

    void setEnabled(bool on) override;
    bool isEnabled() const override { return m_enabled; }
    void setInterval(int ms) override;
    int interval() const override { return m_interval; }

    qint64 due() const { return m_due; }
    quint64 sequence() const { return m_sequence; }
    int ticks() const { return m_ticks; }

private:
    friend class VirtualClock;
    void arm();
    void fire();

    VirtualClock& m_clock;
    bool m_enabled = false;
    int m_interval = 0;
    qint64 m_due = 0;
    quint64 m_sequence = 0;
    int m_ticks = 0;
};
