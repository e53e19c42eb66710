// The poll outcome of every outcome the device core can give a read.
#include "record/PollOutcome.h"

#include "device/Outcome.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using K = Outcome::Kind;

struct Row {
    K kind;
    PollOutcome poll;
};

// One row per kind, in the enum's order, so that a kind added later shows up here.
constexpr Row kRows[] = {
    {K::Ok, PollOutcome::Ok},
    {K::PortMissing, PollOutcome::NoReply},
    {K::PermissionDenied, PollOutcome::NoReply},
    {K::PortBusy, PollOutcome::NoReply},
    {K::UnsupportedRate, PollOutcome::NoReply},
    {K::OpenFailed, PollOutcome::NoReply},
    {K::HostNotFound, PollOutcome::NoReply},
    {K::ConnectionRefused, PollOutcome::NoReply},
    {K::NoGateway, PollOutcome::NoReply},
    {K::NotOpen, PollOutcome::NoReply},
    {K::WriteFailed, PollOutcome::NoReply},
    {K::PortLost, PollOutcome::NoReply},
    {K::GatewayClosed, PollOutcome::NoReply},
    {K::GatewayFrame, PollOutcome::CheckFailed},
    {K::NoReply, PollOutcome::NoReply},
    {K::CheckFailed, PollOutcome::CheckFailed},
    {K::EchoMismatch, PollOutcome::CheckFailed},
    {K::Exception, PollOutcome::Exception},
    {K::Cancelled, PollOutcome::NoReply},
    {K::UnknownParameter, PollOutcome::NoReply},
    {K::ReadOnly, PollOutcome::NoReply},
    {K::BadValue, PollOutcome::NoReply},
    {K::ReadBackDiffers, PollOutcome::NoReply},
};

// Goes through the table by index, so a single loop checks the table itself as well as the mapping
// it describes.
TEST(PollOutcomeTest, EveryDeviceOutcomeHasItsPollOutcome)
{
    // ReadBackDiffers is taken as the last kind, so its value plus one is the number of rows
    // needed. With 23 rows its value must be 22; a kind inserted before it makes that 23 and stops
    // the test here.
    ASSERT_EQ(std::size(kRows), std::size_t(K::ReadBackDiffers) + 1) << "a kind without a row";
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        // The size alone would let a doubled row hide a missing one. Tying each kind to its index
        // rules that out: PortMissing, for example, has to be 1.
        ASSERT_EQ(std::size_t(row.kind), i) << "rows out of the enum's order at " << i;
        EXPECT_EQ(pollOutcomeOf(Outcome::of(row.kind)), row.poll) << "kind " << i;
    }
}

} // namespace
