/*
 * Sorts each numbered message into new, repeated or late, per module, with one flag per number.
 */
#include "bench/SequenceChecker.h"

void SequenceChecker::add(const QString& module, qint64 seq)
{
    ++m_received;
    Module& m = m_modules[module];
    ++m.received;
    if (seq < 1)
        return;
    // Number 100 makes room for 200 flags, so growth is seldom needed.
    if (size_t(seq) >= m.seen.size())
        m.seen.resize(size_t(seq) * 2, false);
    if (m.seen[size_t(seq)]) {
        ++m.duplicates;
        return;
    }
    m.seen[size_t(seq)] = true;
    ++m.distinct;
    if (seq < m.highest)
        ++m.late;
    m.highest = std::max(m.highest, seq);
}
