#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// What one poll got. Every poll is one row, whatever its outcome.
enum class PollOutcome {
    Ok,          // every reading asked for arrived
    NoReply,     // nothing came back within the reply window
    Exception,   // the module answered with an exception code
    CheckFailed, // a frame came back but failed its check (CRC, station, length)
    Fault,       // the module answered, and at least one sensor reads open or shorted
};

// The word in the CSV's outcome column: ok, no-reply, exception, check-failed, fault.
QString pollOutcomeName(PollOutcome outcome);
std::optional<PollOutcome> pollOutcomeFromName(QStringView name);
