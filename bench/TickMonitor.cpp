/*
 * Restarts a stopwatch on each tick and keeps the longest time it showed, so a blocked event loop
 * appears as a long gap.
 */
#include "bench/TickMonitor.h"

#include <algorithm>

TickMonitor::TickMonitor(QObject* parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TickMonitor::onTick);
}

void TickMonitor::start()
{
    m_ticks = 0;
    m_maxGapNs = 0;
    // The first gap runs from here to the first tick.
    m_since.start();
    m_timer.start();
}

void TickMonitor::stop()
{
    m_timer.stop();
}

void TickMonitor::onTick()
{
    m_maxGapNs = std::max(m_maxGapNs, m_since.nsecsElapsed());
    m_since.restart();
    ++m_ticks;
}
