/*
 * Hands out doubling waits up to a ceiling: limits of 1000 and 30000 ms give 1000, 2000, 4000,
 * 8000, 16000, then 30000 repeatedly.
 */
#include "mqtt/ReconnectBackoff.h"

#include <algorithm>

// The minimum is at least 1 ms, since doubling zero would never grow.
ReconnectBackoff::ReconnectBackoff(std::chrono::milliseconds min, std::chrono::milliseconds max)
    : m_min(std::max(min, std::chrono::milliseconds(1))), m_max(std::max(max, m_min)), m_next(m_min)
{
}

std::chrono::milliseconds ReconnectBackoff::next()
{
    const std::chrono::milliseconds wait = m_next;
    m_next = std::min(m_next * 2, m_max);
    return wait;
}

void ReconnectBackoff::reset()
{
    m_next = m_min;
}
