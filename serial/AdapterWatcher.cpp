/*
 * Polls the given scan on a timer from watch() until a port matches the lost adapter, then ends
 * the watch and hands that port on through the signal.
 */
#include "serial/AdapterWatcher.h"

#include "base/Clock.h"
#include "base/Timer.h"

AdapterWatcher::AdapterWatcher(Clock& clock, Scan scan, QObject* parent)
    : QObject(parent), m_scan(std::move(scan)), m_timer(clock.createTimer())
{
    m_timer->setInterval(int(kRescanInterval.count()));
    connect(m_timer.get(), &Timer::Tick, this, &AdapterWatcher::onTick);
}

AdapterWatcher::~AdapterWatcher() = default;

bool AdapterWatcher::watch(const PortInfo& lost)
{
    stop();
    if (!lost.recognisable())
        return false;
    m_lost = lost;
    m_timer->setEnabled(true);
    return true;
}

void AdapterWatcher::stop()
{
    m_timer->setEnabled(false);
}

bool AdapterWatcher::watching() const
{
    return m_timer->isEnabled();
}

void AdapterWatcher::onTick()
{
    for (const PortInfo& port : m_scan()) {
        if (m_lost.sameAdapter(port)) {
            // Stopping comes before the emit, so a slot may call watch() again without that new
            // watch being cancelled on return.
            stop();
            emit adapterBack(port);
            return;
        }
    }
}
