/*
 * Feeds hand-made poll rows to a fresh MonitorTally per case and compares good() and the summary
 * line with fixed values. The rows keep two questions apart: whether the device answered at all,
 * and whether the answer held a usable value.
 */
#include "ctl/MonitorTally.h"

#include <gtest/gtest.h>

namespace {

PollRow row(PollOutcome outcome, std::vector<std::optional<double>> values)
{
    PollRow r;
    r.outcome = outcome;
    r.values = std::move(values);
    return r;
}

TEST(MonitorTally, CountsWhatEachPollGot)
{
    struct Case {
        const char* name;
        std::vector<PollRow> rows;
        int good;
        const char* summary;
    };
    const PollRow ok = row(PollOutcome::Ok, {25.3, 25.1});
    // A Fault row still carries what the working channel gave, so one value of 25.3 next to an
    // empty one makes this a good reading.
    const PollRow halfFaulted = row(PollOutcome::Fault, {25.3, std::nullopt});
    const PollRow allFaulted = row(PollOutcome::Fault, {std::nullopt, std::nullopt});
    const PollRow silent = row(PollOutcome::NoReply, {std::nullopt, std::nullopt});
    const PollRow refused = row(PollOutcome::Exception, {std::nullopt, std::nullopt});
    const PollRow garbled = row(PollOutcome::CheckFailed, {std::nullopt, std::nullopt});
    // In "mixed" the two ok rows and the half-faulted one give 3 answered and 3 good, and the
    // silent one gives 1 missed. The half-faulted row counts as answered and as faulted, so 3 + 1
    // + 1 may exceed the 4 polls.
    const Case cases[] = {
        {"none", {}, 0, "0 polls: 0 answered, 0 missed, 0 with a sensor fault"},
        {"every poll silent",
         {silent, silent, silent},
         0,
         "3 polls: 0 answered, 3 missed, 0 with a sensor fault"},
        {"exceptions and bad frames are misses",
         {refused, garbled},
         0,
         "2 polls: 0 answered, 2 missed, 0 with a sensor fault"},
        {"only faulted sensors",
         {allFaulted, allFaulted},
         0,
         "2 polls: 2 answered, 0 missed, 2 with a sensor fault"},
        {"one good channel is a good reading",
         {halfFaulted},
         1,
         "1 poll: 1 answered, 0 missed, 1 with a sensor fault"},
        {"mixed", {ok, silent, halfFaulted, ok}, 3, "4 polls: 3 answered, 1 missed, 1 with a sensor fault"},
    };
    for (const Case& c : cases) {
        MonitorTally tally;
        for (const PollRow& r : c.rows)
            tally.add(r);
        EXPECT_EQ(tally.good(), c.good) << c.name;
        EXPECT_EQ(tally.summary(), QString::fromLatin1(c.summary)) << c.name;
    }
}

} // namespace
