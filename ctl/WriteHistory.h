#pragma once

#include "device/WritePlan.h"

#include "device/Reading.h"
#include "history/HistoryEvent.h"

#include <QString>

#include <optional>

class Session;

// What `write` and `apply` do to a module, as an event of its history: its ID and the planned
// parameters are read first (one request before the writes), each write adds its value and what read
// back, and the end writes the event. A module whose ID cannot be read is written as asked, and the
// history says nothing of it; a history file that refuses the event is said on stderr.
class WriteHistory {
public:
    WriteHistory(Session& session, const WritePlan& plan, QString file);

    void wrote(const PlannedWrite& write, std::optional<Reading> readBack);
    // Writes the event: PASS when every write read back as asked.
    void keep(bool allWritten);

private:
    Session& m_session;
    std::optional<quint16> m_moduleId;
    HistoryEvent m_event;
};
