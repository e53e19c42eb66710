#pragma once

#include <chrono>

// Waits between connection attempts: the first after min, each failure doubling it up to max.
// A connection that the broker accepted starts the series again.
class ReconnectBackoff {
public:
    ReconnectBackoff(std::chrono::milliseconds min, std::chrono::milliseconds max);

    // The wait before the next attempt; the one after it will be twice as long (at most max).
    std::chrono::milliseconds next();
    void reset();

private:
    std::chrono::milliseconds m_min;
    std::chrono::milliseconds m_max;
    std::chrono::milliseconds m_next;
};
