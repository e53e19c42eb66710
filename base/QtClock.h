#pragma once

#include "base/Clock.h"

#include <QElapsedTimer>

// The timing seam on Qt's own timers and event loop, for the running tool.
class QtClock : public Clock {
public:
    QtClock();

    std::unique_ptr<Timer> createTimer() override;
    quint32 tickCount() const override;
    void processEvents() override;

private:
    QElapsedTimer m_started;
};
