#pragma once

#include "base/Timer.h"

#include <QtGlobal>
#include <memory>

// Every piece of timing in the core goes through this seam: the tool wires in Qt's timers and
// event loop, tests a virtual clock that they advance by hand.
class Clock {
public:
    virtual ~Clock() = default;

    virtual std::unique_ptr<Timer> createTimer() = 0;
    // Milliseconds since an arbitrary start; wraps at 2^32 like the system tick counter.
    virtual quint32 tickCount() const = 0;
    // Let pending window events run before going on.
    virtual void processEvents() = 0;
};
