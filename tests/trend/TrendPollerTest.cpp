// The poller on the virtual clock: rows from what the client read, the rhythm, a lost line and its return.
#include "trend/TrendPoller.h"
#include "device/Reading.h"
#include "device/TransactionEngine.h"
#include "tests/trend/TrendRig.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

// The order here is the order of a row's columns. The results below list ModuleTemp first, so
// rowFrom has to match values by parameter and not by position.
const QVector<Param> kFine{Param::Ch1Fine, Param::Ch2Fine, Param::ModuleTemp};

// Builds what the client would return, from raw register words. Reading::of does the scaling: 2530
// as a fine channel is 25.30, and 312 as the module temperature is 31.2.
ReadResult readOf(Outcome::Kind kind, std::initializer_list<std::pair<Param, quint16>> words)
{
    ReadResult r;
    r.outcome.kind = kind;
    for (const auto& [param, raw] : words)
        r.readings.append(Reading::of(param, raw));
    return r;
}

struct RowCase {
    const char* name;
    ReadResult result;
    PollOutcome outcome;
    std::vector<std::optional<double>> values;
};

TEST(TrendPollerRow, EachOutcomeGivesItsRowAndNoMadeUpValue)
{
    using K = Outcome::Kind;
    const quint16 fault = quint16(kFaultTemperature);
    // quint16(-105) is the word 65431, which must come back as -1.05. A fault empties just its own
    // column, but a read that failed halfway gives no values at all: the module temperature of 312
    // that had arrived before the missing reply is dropped. A foreign frame counts as a failed
    // check, and a lost port as no reply.
    const std::vector<RowCase> cases = {
        {"all read",
         readOf(K::Ok, {{Param::ModuleTemp, 312}, {Param::Ch1Fine, 2530}, {Param::Ch2Fine, quint16(-105)}}),
         PollOutcome::Ok,
         {25.30, -1.05, 31.2}},
        {"CH2 sensor open",
         readOf(K::Ok, {{Param::ModuleTemp, 312}, {Param::Ch1Fine, 2530}, {Param::Ch2Fine, fault}}),
         PollOutcome::Fault,
         {25.30, std::nullopt, 31.2}},
        {"no reply after the first run",
         readOf(K::NoReply, {{Param::ModuleTemp, 312}}),
         PollOutcome::NoReply,
         {std::nullopt, std::nullopt, std::nullopt}},
        {"exception",
         readOf(K::Exception, {}),
         PollOutcome::Exception,
         {std::nullopt, std::nullopt, std::nullopt}},
        {"bad CRC",
         readOf(K::CheckFailed, {}),
         PollOutcome::CheckFailed,
         {std::nullopt, std::nullopt, std::nullopt}},
        {"another station's frame",
         readOf(K::EchoMismatch, {}),
         PollOutcome::CheckFailed,
         {std::nullopt, std::nullopt, std::nullopt}},
        {"port lost",
         readOf(K::PortLost, {}),
         PollOutcome::NoReply,
         {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const RowCase& c : cases) {
        const PollRow row = TrendPoller::rowFrom(kFine, c.result);
        EXPECT_EQ(row.outcome, c.outcome) << c.name;
        // Must end the test on a mismatch, because the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(row.values.size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(row.values[i].has_value(), c.values[i].has_value()) << c.name << " column " << i;
            if (row.values[i] && c.values[i]) {
                EXPECT_NEAR(*row.values[i], *c.values[i], 1e-9) << c.name << " column " << i;
            }
        }
    }
}

// Drives a poller directly on the rig's line, without a window or a borrowed port, and collects
// each row it emits. The poller holds on to the rig's clock and line, so rig is declared first and
// outlives it. Station 1 is also the rig's own setting.
class Poller : public ::testing::Test {
protected:
    Poller()
    {
        rig.line.open(rig.settings());
        poller.setReconnect([this] { return rig.reconnect(); });
        QObject::connect(&poller, &TrendPoller::polled, [this](const PollRow& row) { rows.push_back(row); });
    }
    std::vector<qint64> writeTimes() const { return rig.line.writeTimes(); }

    TrendRig rig;
    TrendPoller poller{rig.clock, rig.line, 1};
    std::vector<PollRow> rows;
};

TEST_F(Poller, PollsOnItsSlotsWhileRepliesTakeTime)
{
    poller.start({Param::Ch1, Param::Ch2}, 100ms);
    // The 50 ms past the slot at 1000 let its reply arrive, so eleven polls from 0 to 1000 ms give
    // eleven complete rows.
    rig.runUntil(1050);
    // CH1 and CH2 are adjacent registers: one request a poll, each at its slot, not 100 ms after the reply.
    std::vector<qint64> expected;
    for (qint64 t = 0; t <= 1000; t += 100)
        expected.push_back(t);
    EXPECT_EQ(writeTimes(), expected);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row carries the time of its slot, not that of the reply, which comes some milliseconds
        // later.
        EXPECT_EQ(rows[i].elapsed.count(), expected[i]);
        EXPECT_EQ(rows[i].time, poller.started().addMSecs(expected[i]));
        EXPECT_EQ(rows[i].outcome, PollOutcome::Ok);
    }
    poller.stop();
    rig.runUntil(2000);
    EXPECT_EQ(rows.size(), expected.size()) << "a stopped poller polled";
}

// A silent module: each poll waits for its whole reply timeout, and its reply could still come. The next
// poll of the same station goes once the line has settled, never two at once and never in a burst.
TEST_F(Poller, APollAfterASilentOneWaitsForTheLineToSettleWithoutABurst)
{
    rig.plan(0, TrendRig::Answer::Silent);
    poller.start({Param::Ch1}, 100ms);
    rig.runUntil(3500);
    const std::vector<qint64> times = writeTimes();
    ASSERT_GE(times.size(), 3u);
    // Sends nothing. It only works out the timeout and settle time for this line's settings, so
    // the test holds no fixed numbers for them.
    TransactionEngine engine{rig.line, rig.clock};
    const qint64 timeout = engine.timeoutFor(Frame::readHolding(1, 0x28, 1)).count();
    const qint64 settle = engine.settleTime().count();
    // With a timeout below 100 ms each poll would be over before the next slot, and the waiting
    // under test would never happen.
    ASSERT_GT(timeout, 100) << "the case needs a reply timeout longer than the interval";
    // The lower bound shows that no request goes out on an unsettled line. The upper one, with 2
    // ms of room, shows that the next poll follows at once instead of being put off to a later
    // slot.
    for (std::size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], settle) << "poll " << i;
        EXPECT_LE(times[i] - times[i - 1], settle + 2) << "poll " << i;
    }
    // The last request may still be waiting for its timeout at 3500 ms, so there can be one row
    // fewer than requests.
    EXPECT_GE(rows.size() + 1, times.size());
    for (const PollRow& row : rows)
        EXPECT_EQ(row.outcome, PollOutcome::NoReply);
}

TEST_F(Poller, ALostLineIsMissedAtEverySlotAndPollingResumesWhenItReturns)
{
    QSignalSpy lost(&poller, &TrendPoller::lineLostChanged);
    poller.start({Param::Ch1}, 100ms);
    rig.runUntil(250);
    // Set before the line is lost, so that each attempt to reconnect fails. The loss falls between
    // the polls at 200 and 300 ms, with no request under way.
    rig.plugged = false;
    rig.line.lose();
    rig.runUntil(650);
    // Plugging in does not open the line. The poller has to ask for it at its next slot, 700 ms,
    // which makes 300 to 600 ms the four missed slots.
    rig.plugged = true;
    rig.runUntil(1050);

    ASSERT_EQ(rows.size(), 11u);
    for (const PollRow& row : rows) {
        const bool away = row.elapsed.count() >= 300 && row.elapsed.count() <= 600;
        EXPECT_EQ(row.outcome, away ? PollOutcome::NoReply : PollOutcome::Ok) << row.elapsed.count() << " ms";
        EXPECT_EQ(row.values[0].has_value(), !away) << row.elapsed.count() << " ms";
    }
    // While the port is away nothing is sent; each slot asks for it back.
    for (qint64 t : writeTimes())
        EXPECT_TRUE(t < 300 || t > 600) << "sent at " << t << " ms on a lost line";
    EXPECT_GE(rig.reconnects, 4);
    // One signal for the loss and one for the return; the slots missed in between must not repeat
    // it.
    ASSERT_EQ(lost.count(), 2);
    EXPECT_TRUE(lost[0][0].toBool());
    EXPECT_FALSE(lost[1][0].toBool());
}

} // namespace
