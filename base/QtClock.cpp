#include "base/QtClock.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

class QtTimer : public Timer {
public:
    QtTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, &Timer::Tick);
    }

    void setEnabled(bool on) override
    {
        if (on && !m_timer.isActive())
            m_timer.start();
        else if (!on)
            m_timer.stop();
    }
    bool isEnabled() const override { return m_timer.isActive(); }
    // QTimer restarts an active timer when its interval changes, as the seam asks.
    void setInterval(int ms) override { m_timer.setInterval(ms); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

} // namespace

QtClock::QtClock()
{
    m_started.start();
}

std::unique_ptr<Timer> QtClock::createTimer()
{
    return std::make_unique<QtTimer>();
}

quint32 QtClock::tickCount() const
{
    return quint32(m_started.elapsed());
}

void QtClock::processEvents()
{
    QCoreApplication::processEvents();
}
