#pragma once

#include "record/PollRow.h"

#include <QString>

// What a monitor run got, poll by poll, for its closing line on stderr and its exit code: a run asked
// for a number of polls that brought no good reading has not monitored anything.
class MonitorTally {
public:
    void add(const PollRow& row);

    int polls() const { return m_polls; }
    int answered() const { return m_answered; }
    int missed() const { return m_polls - m_answered; }
    int faults() const { return m_faults; }
    // A poll answered with at least one reading that is not a sensor fault.
    int good() const { return m_good; }

    // "6 polls: 2 answered, 4 missed, 1 with a sensor fault"
    QString summary() const;

private:
    int m_polls = 0;
    int m_answered = 0;
    int m_faults = 0;
    int m_good = 0;
};
