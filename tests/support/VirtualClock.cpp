/*
 * Simulates time for timers: advance() takes the earliest due timer, moves the time to its due
 * moment and fires it, until none is left up to the target. Timers enter the clock's list when
 * constructed and leave it when destroyed; the clock does not own them. arm() gives each a due
 * time and a sequence number, which settles ties.
 */
#include "tests/support/VirtualClock.h"

#include <algorithm>

// The base shifts only tickCount(), which wraps at 32 bits: with 4294967290 it reads 4 after 10
// ms, while now() reads 10.
VirtualClock::VirtualClock(quint32 tickBase) : m_tickBase(tickBase) {}

VirtualClock::~VirtualClock()
{
    for (VirtualTimer* t : m_timers)
        t->m_enabled = false;
}

std::unique_ptr<Timer> VirtualClock::createTimer()
{
    return std::make_unique<VirtualTimer>(*this);
}

void VirtualClock::processEvents()
{
    ++m_processEventsCalls;
    if (onProcessEvents)
        onProcessEvents();
}

void VirtualClock::add(VirtualTimer* t)
{
    m_timers.push_back(t);
}

void VirtualClock::remove(VirtualTimer* t)
{
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), t), m_timers.end());
}

VirtualTimer* VirtualClock::nextDue(qint64 limit) const
{
    VirtualTimer* best = nullptr;
    for (VirtualTimer* t : m_timers) {
        // An interval of zero would fall due again at the same moment and keep advance() from
        // ending.
        if (!t->m_enabled || t->m_interval <= 0 || t->m_due > limit)
            continue;
        if (!best || t->m_due < best->m_due || (t->m_due == best->m_due && t->m_sequence < best->m_sequence))
            best = t;
    }
    return best;
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    // Looked up anew after each firing, since handlers may change the timers. A 30 ms timer armed
    // at 0 fires at 30, 60 and 90 during advance(100).
    while (VirtualTimer* t = nextDue(target)) {
        m_now = std::max(m_now, t->m_due);
        t->fire();
    }
    m_now = target;
}

bool VirtualClock::advanceUntil(const std::function<bool()>& pred, qint64 limitMs, qint64 stepMs)
{
    // pred is asked before each step, so no time passes if it already holds; stepMs must be above
    // zero for the loop to end.
    for (qint64 spent = 0; spent <= limitMs; spent += stepMs) {
        if (pred())
            return true;
        advance(stepMs);
    }
    return pred();
}

VirtualTimer::VirtualTimer(VirtualClock& clock) : m_clock(clock)
{
    m_clock.add(this);
}

VirtualTimer::~VirtualTimer()
{
    m_clock.remove(this);
}

void VirtualTimer::arm()
{
    m_due = m_clock.now() + m_interval;
    m_sequence = m_clock.nextSequence();
}

void VirtualTimer::setEnabled(bool on)
{
    if (on && !m_enabled)
        arm();
    m_enabled = on;
}

void VirtualTimer::setInterval(int ms)
{
    m_interval = ms;
    // A running timer starts its period afresh: at 40 ms, a new interval of 100 makes it due at
    // 140.
    if (m_enabled)
        arm();
}

void VirtualTimer::fire()
{
    // Rescheduled before the handlers run, so that a handler's own changes to the timer stand.
    arm();
    ++m_ticks;
    emit Tick();
}
