#include "ctl/MonitorLoop.h"

MonitorLoop::MonitorLoop(Clock& clock, std::chrono::milliseconds interval, std::optional<int> count,
                         Poll poll, Now now)
    : m_clock(clock), m_timer(clock.createTimer()), m_count(count), m_poll(std::move(poll)),
      m_now(std::move(now))
{
    m_timer->setInterval(int(interval.count()));
    connect(m_timer.get(), &Timer::Tick, this, &MonitorLoop::onTick);
}

MonitorLoop::~MonitorLoop() = default;

void MonitorLoop::start()
{
    m_startTick = m_clock.tickCount();
    m_timer->setEnabled(true);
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
    m_due = false;
    m_current = PollRow{};
    m_current.time = m_now();
    m_current.elapsed = std::chrono::milliseconds(m_clock.tickCount() - m_startTick);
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
