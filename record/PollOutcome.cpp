/*
 * Sorts the result of a device read into the few outcomes a record knows, and converts these to
 * and from their CSV words. polledReadings() first asks pollOutcomeOf() whether the read succeeded
 * and only then looks at the readings, where it may still change Ok to Fault or NoReply.
 */
#include "record/PollOutcome.h"

#include "device/Outcome.h"
#include "device/Reading.h"

#include <algorithm>
#include <iterator>

namespace {

struct OutcomeName {
    PollOutcome outcome;
    const char* name;
};

// Both directions search this one table, so a word that is written can be read back. An outcome
// without an entry gives an empty cell, which the reader rejects.
constexpr OutcomeName kNames[] = {
    {PollOutcome::Ok, "ok"},
    {PollOutcome::NoReply, "no-reply"},
    {PollOutcome::Exception, "exception"},
    {PollOutcome::CheckFailed, "check-failed"},
    {PollOutcome::Fault, "fault"},
};

} // namespace

QString pollOutcomeName(PollOutcome outcome)
{
    const auto it = std::find_if(std::begin(kNames), std::end(kNames),
                                 [outcome](const OutcomeName& n) { return n.outcome == outcome; });
    return it == std::end(kNames) ? QString() : QString::fromLatin1(it->name);
}

std::optional<PollOutcome> pollOutcomeFromName(QStringView name)
{
    const auto it = std::find_if(std::begin(kNames), std::end(kNames),
                                 [name](const OutcomeName& n) { return name == QLatin1String(n.name); });
    if (it == std::end(kNames))
        return std::nullopt;
    return it->outcome;
}

PollOutcome pollOutcomeOf(const Outcome& outcome)
{
    using K = Outcome::Kind;
    switch (outcome.kind) {
    case K::Ok:
        return PollOutcome::Ok;
    case K::Exception:
        return PollOutcome::Exception;
    case K::CheckFailed:
    case K::EchoMismatch:
    case K::GatewayFrame: // a reply came, and could not be taken
        return PollOutcome::CheckFailed;
    default:
        return PollOutcome::NoReply;
    }
}

PolledReadings polledReadings(const ReadResult& result, const QVector<Param>& params)
{
    PolledReadings polled;
    // Sized before the outcome is looked at, so a failed poll also returns one empty value per
    // parameter.
    polled.values.assign(std::size_t(params.size()), std::nullopt);
    polled.outcome = pollOutcomeOf(result.outcome);
    if (polled.outcome != PollOutcome::Ok)
        return polled;
    for (qsizetype i = 0; i < params.size(); ++i) {
        const std::optional<Reading> reading = result.find(params[i]);
        if (!reading) {
            // One missing reading discards the values already stored and overrides a Fault found
            // earlier in the loop.
            polled.outcome = PollOutcome::NoReply;
            polled.values.assign(std::size_t(params.size()), std::nullopt);
            return polled;
        }
        // The loop goes on after a fault, so the other sensors keep their values: a faulted first
        // one and 24.6 from the second give an empty value, 24.6 and Fault.
        if (reading->fault)
            polled.outcome = PollOutcome::Fault;
        else
            polled.values[std::size_t(i)] = reading->value;
    }
    return polled;
}
