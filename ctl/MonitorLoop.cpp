/*
 * Runs the poll cycle as a small state machine: a poll is busy until its reply reaches onPolled(),
 * which emits the row and then ends the run, starts the next poll or waits for a tick. A tick
 * during a poll just sets m_due, so several missed ticks shrink to one follow-up poll. Once m_done
 * is set no further poll starts and finished() is not emitted again.
 */
#include "ctl/MonitorLoop.h"

#include <algorithm>

MonitorLoop::MonitorLoop(Clock& clock, std::chrono::milliseconds interval, std::optional<int> count,
                         Poll poll, Now now)
    : m_clock(clock), m_timer(clock.createTimer()), m_count(count), m_poll(std::move(poll)),
      m_now(std::move(now))
{
    // An interval of 0 polls back to back: each poll follows the last one's end, with no timer at all.
    m_backToBack = interval.count() <= 0;
    m_timer->setEnabled(false);
    m_timer->setInterval(int(std::max<qint64>(1, interval.count())));
    connect(m_timer.get(), &Timer::Tick, this, &MonitorLoop::onTick);
}

MonitorLoop::~MonitorLoop() = default;

void MonitorLoop::start()
{
    m_startTick = m_clock.tickCount();
    m_timer->setEnabled(!m_backToBack);
    pollNow();
}

void MonitorLoop::stop()
{
    finish();
}

void MonitorLoop::onTick()
{
    if (m_busy)
        m_due = true;
    else
        pollNow();
}

void MonitorLoop::pollNow()
{
    if (m_done)
        return;
    m_busy = true;
    // With interval 0 the next poll is due from the outset, so onPolled() goes straight on;
    // otherwise this forgets a tick that is now being served.
    m_due = m_backToBack;
    m_current = PollRow{};
    m_current.time = m_now();
    m_current.elapsed = std::chrono::milliseconds(m_clock.tickCount() - m_startTick);
    // The number lets onPolled() tell a late reply to an earlier poll from one to the current
    // poll.
    const quint64 generation = ++m_generation;
    m_poll([this, generation](const Sample& sample) { onPolled(generation, sample); });
}

void MonitorLoop::onPolled(quint64 generation, const Sample& sample)
{
    if (m_done || generation != m_generation)
        return;
    m_busy = false;
    m_current.values = sample.values;
    m_current.outcome = sample.outcome;
    ++m_rows;
    emit row(m_current);
    if (m_count && m_rows >= *m_count) {
        finish();
        return;
    }
    // A slot on row() may have called stop() by now; pollNow() then returns on m_done.
    if (m_due)
        pollNow();
}

void MonitorLoop::finish()
{
    if (m_done)
        return;
    m_done = true;
    m_timer->setEnabled(false);
    emit finished();
}
