#pragma once

#include "device/Param.h"

#include <QString>
#include <QStringView>
#include <QVector>

#include <optional>
#include <vector>

struct Outcome;
struct ReadResult;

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
// What a poll got, by the device core's outcome of its read: a reply that fails its check or answers
// another request is a check failure; anything else that brought no reply (the line lost, the request
// not written) is no reply. Fault is the caller's to say, once it has looked at the readings.
PollOutcome pollOutcomeOf(const Outcome& outcome);

// What one poll of some readings got: a value per parameter asked for, in that order, and the poll's
// outcome. A faulted sensor is an empty value and makes the outcome Fault; a poll that failed, or lacks
// a reading it asked for, is a miss of every reading, so each poll has one outcome.
struct PolledReadings {
    std::vector<std::optional<double>> values;
    PollOutcome outcome = PollOutcome::Ok;
};
PolledReadings polledReadings(const ReadResult& result, const QVector<Param>& params);
