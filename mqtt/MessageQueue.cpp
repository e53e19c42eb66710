/*
 * Keeps messages in order in one list: the first m_inFlight have been sent and await their
 * acknowledgement, the rest wait. A full queue makes room only among the waiting ones.
 */
#include "mqtt/MessageQueue.h"

#include <algorithm>

MessageQueue::MessageQueue(int capacity) : m_capacity(std::max(capacity, 1)) {}

void MessageQueue::push(Message message)
{
    message.mid = 0;
    // A waiting Reading goes before a Record, even an older one: a Record is dropped only when no
    // Reading waits.
    if (size() >= m_capacity && !dropOldest(Kind::Reading) && !dropOldest(Kind::Record)) {
        // Everything queued is in flight: the newcomer is the one that cannot be kept.
        ++m_dropped;
        return;
    }
    m_messages.push_back(std::move(message));
}

bool MessageQueue::dropOldest(Kind kind)
{
    const auto waiting = m_messages.begin() + m_inFlight;
    const auto oldest =
        std::find_if(waiting, m_messages.end(), [kind](const Message& m) { return m.kind == kind; });
    if (oldest == m_messages.end())
        return false;
    m_messages.erase(oldest);
    ++m_dropped;
    return true;
}

const MessageQueue::Message* MessageQueue::nextWaiting() const
{
    return m_inFlight < size() ? &m_messages[size_t(m_inFlight)] : nullptr;
}

void MessageQueue::markInFlight(int mid)
{
    // Marks the message nextWaiting() gave, so the two are called in turn.
    if (m_inFlight < size())
        m_messages[size_t(m_inFlight++)].mid = mid;
}

bool MessageQueue::acknowledge(int mid)
{
    const auto end = m_messages.begin() + m_inFlight;
    const auto found =
        std::find_if(m_messages.begin(), end, [mid](const Message& m) { return m.mid == mid; });
    if (found == end)
        return false;
    m_messages.erase(found);
    --m_inFlight;
    return true;
}

void MessageQueue::requeueInFlight()
{
    for (int i = 0; i < m_inFlight; ++i)
        m_messages[size_t(i)].mid = 0;
    // The boundary moves back to the front, so these messages come first again, in their old
    // order.
    m_inFlight = 0;
}
