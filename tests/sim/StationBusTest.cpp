/*
 * Drives several simulated stations on one shared line by handing complete frames straight to the
 * bus, and changes their state through text commands. A frame first has to match the line settings
 * of the station it addresses, or it comes back with a refusal text; then the station answers,
 * stays silent or reports why there is no reply. The control tests run their interpreter on the
 * same bus as the frames, so a command's effect shows in the next reply. Time is passed in as
 * milliseconds, which makes drift exact.
 */
#include "sim/StationBus.h"
#include "device/RegisterMap.h"
#include "sim/ControlInterpreter.h"
#include "tests/support/Frames.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Outcome = ModbusResponse::Outcome;

const ToolLine k9600{9600, 0, false};
const ToolLine k19200{19200, 0, false};

// Builds a frame as the assembler would deliver it, with a valid check sequence added to the
// message. An empty line stands for settings that are unknown or mixed.
FrameAssembler::Frame frameOf(const char* message, std::optional<ToolLine> line = k9600)
{
    FrameAssembler::Frame f;
    f.bytes = framed(message);
    f.line = line;
    return f;
}

// Without drift the temperatures stay at their set values, and a round ID makes each station's
// offset easy to see in the replies.
ModuleSetup exactSetup()
{
    ModuleSetup s;
    s.drift = false;
    s.hardwareId = 0x1000;
    return s;
}

class StationBusTest : public ::testing::Test {
protected:
    // The gap between 2 and 5 shows whether IDs follow the address or the position in the list.
    StationBus bus{exactSetup(), {1, 2, 5}};

    // The reply's message without its check sequence; empty for none.
    QString reply(const char* message, std::optional<ToolLine> line = k9600)
    {
        const StationBus::Answer a = bus.respond(frameOf(message, line), 0ms);
        // Two bytes are cut off for the check sequence. The lower bound keeps the length from
        // going negative when there is no reply, and its type is spelled out because both
        // arguments of max must agree.
        return GetHEXString(a.response.reply.left(std::max<qsizetype>(0, a.response.reply.size() - 2)));
    }
};

TEST_F(StationBusTest, EachStationAnswersItsOwnAddressWithItsOwnId)
{
    EXPECT_EQ(reply("01 03 00 21 00 01"), QStringLiteral("01 03 02 10 00"));
    EXPECT_EQ(reply("02 03 00 21 00 01"), QStringLiteral("02 03 02 10 01"));
    // 0x1000 + 5 - 1 gives 0x1004; counting by position in the list would give 0x1002.
    EXPECT_EQ(reply("05 03 00 21 00 01"), QStringLiteral("05 03 02 10 04")) << "ID + address - lowest";
    EXPECT_EQ(reply("05 03 00 01 00 01"), QStringLiteral("05 03 02 00 05"));
    const StationBus::Answer other = bus.respond(frameOf("03 03 00 21 00 01"), 0ms);
    EXPECT_EQ(other.response.outcome, Outcome::OtherStation);
    EXPECT_TRUE(other.response.reply.isEmpty());
}

TEST_F(StationBusTest, WritesStayWithTheirStation)
{
    // A single-register write is answered by an echo of the request, so the read that follows is
    // what proves the value was stored.
    EXPECT_EQ(reply("02 06 01 F4 00 05"), QStringLiteral("02 06 01 F4 00 05"));
    EXPECT_EQ(reply("02 03 01 F4 00 01"), QStringLiteral("02 03 02 00 05"));
    EXPECT_EQ(reply("01 03 01 F4 00 01"), QStringLiteral("01 03 02 00 00"));
    EXPECT_EQ(reply("05 03 01 F4 00 01"), QStringLiteral("05 03 02 00 00"));
}

// With several stations on the line 00 gets no answer and no station takes it; with one, it answers.
TEST_F(StationBusTest, Address00OnlyWithOneStation)
{
    const StationBus::Answer a = bus.respond(frameOf("00 06 01 F4 00 05"), 0ms);
    EXPECT_EQ(a.response.outcome, Outcome::Collision);
    EXPECT_TRUE(a.response.reply.isEmpty());
    EXPECT_EQ(reply("01 03 01 F4 00 01"), QStringLiteral("01 03 02 00 00")) << "nothing taken";

    // With an empty list the bus serves just the station in the setup. Its answer keeps address
    // 00, as asked, and reports its real address 1 as the value.
    StationBus alone(exactSetup(), {});
    EXPECT_EQ(alone.size(), 1);
    const StationBus::Answer b = alone.respond(frameOf("00 03 00 01 00 01"), 0ms);
    EXPECT_EQ(GetHEXString(b.response.reply), GetHEXString(framed("00 03 02 00 01")));
}

// A station moved to 19200 no longer hears 9600; the others still do. The reply to the write leaves at
// the old rate.
TEST_F(StationBusTest, StationHearsOnlyItsOwnRate)
{
    // Register 3 takes a position in the list of rates, and 6 is 19200. The answer carries its own
    // line because the station has already moved on by the time the reply is sent.
    const StationBus::Answer write = bus.respond(frameOf("02 06 00 03 00 06"), 0ms);
    EXPECT_EQ(write.response.outcome, Outcome::Answered);
    EXPECT_EQ(write.line.baud, 9600u);
    const StationBus::Answer deaf = bus.respond(frameOf("02 03 00 21 00 01"), 0ms);
    EXPECT_EQ(deaf.refusal, QStringLiteral("ignored: sent at 9600 bit/s, 1 stop bit; module at 19200 8N1"));
    EXPECT_EQ(reply("01 03 00 21 00 01"), QStringLiteral("01 03 02 10 00"));
    EXPECT_EQ(reply("02 03 00 21 00 01", k19200), QStringLiteral("02 03 02 10 01"));
    EXPECT_FALSE(bus.respond(frameOf("01 03 00 21 00 01", k19200), 0ms).refusal.isEmpty());
    EXPECT_FALSE(bus.respond(frameOf("01 03 00 21 00 01", std::nullopt), 0ms).refusal.isEmpty())
        << "settings unknown or mixed";
}

TEST_F(StationBusTest, BrokenFramesGetNoReply)
{
    FrameAssembler::Frame bad = frameOf("01 03 00 21 00 01");
    // Flipping one bit of the last byte makes the check sequence wrong whatever it was, and leaves
    // the message itself intact.
    bad.bytes[bad.bytes.size() - 1] = char(bad.bytes.back() ^ 1);
    EXPECT_EQ(bus.respond(bad, 0ms).response.outcome, Outcome::BadCrc);
    // Two bytes are reported as too short and not as a check sequence that does not match.
    bad.bytes = QByteArray::fromHex("0103");
    EXPECT_EQ(bus.respond(bad, 0ms).response.outcome, Outcome::TooShort);
}

class ControlTest : public StationBusTest {
protected:
    ControlInterpreter control{bus};

    // Blank lines and comments give no acknowledgement at all; the placeholder tells that apart
    // from an empty one.
    QString run(const char* line, std::chrono::milliseconds at = 0ms)
    {
        return control.execute(QString::fromLatin1(line), at).value_or(QStringLiteral("(none)"));
    }
    // Reads the register directly and not by a frame, so neither muting nor the line's rate can
    // get in the way. Channel 0 is Ch1 and 1 the one after it; the cast to a signed type keeps
    // temperatures below zero right.
    int tenths(int station, int channel)
    {
        return qint16(bus.station(bus.indexOf(quint16(station)))
                          .registers()
                          .read(quint16(registerOf(Param::Ch1) + channel)));
    }
};

TEST_F(ControlTest, CommandsReachEveryStationOrTheOneNamed)
{
    EXPECT_EQ(run("bath all 30"), QStringLiteral("ok bath all 30"));
    // Both channels at 30.0 degrees add up to 300 + 300 tenths.
    for (int s : {1, 2, 5})
        EXPECT_EQ(tenths(s, 0) + tenths(s, 1), 600) << s;
    EXPECT_EQ(run("  station   5  bath 2   40 "), QStringLiteral("ok station 5 bath 2 40"));
    EXPECT_EQ(tenths(5, 1), 400);
    EXPECT_EQ(tenths(2, 1), 300);
    // Sent to all stations, the ID is a base to which each adds its distance from the lowest
    // address, so station 5 gets 0x2004. Sent to one station, as with 7 below, it is taken as it
    // stands.
    EXPECT_EQ(run("id 0x2000"), QStringLiteral("ok id 0x2000"));
    EXPECT_EQ(reply("05 03 00 21 00 01"), QStringLiteral("05 03 02 20 04")) << "IDs stay distinct";
    EXPECT_EQ(run("station 2 id 7"), QStringLiteral("ok station 2 id 7"));
    EXPECT_EQ(reply("02 03 00 21 00 01"), QStringLiteral("02 03 02 00 07"));
    EXPECT_EQ(run(""), QStringLiteral("(none)"));
    EXPECT_EQ(run("# a comment"), QStringLiteral("(none)"));
}

TEST_F(ControlTest, DriftRunsFromTheCommandsTime)
{
    EXPECT_EQ(run("station 1 bath 1 20", 60'000ms), QStringLiteral("ok station 1 bath 1 20"));
    EXPECT_EQ(run("station 1 drift 1 2", 60'000ms), QStringLiteral("ok station 1 drift 1 2"));
    // Drift is in degrees a minute: from 60 s to 90 s, 2 a minute adds 1.0 to 20.0, and 210 tenths
    // are 00 D2. Skipping three bytes leaves out the address, the function and the byte count.
    EXPECT_EQ(GetHEXString(bus.respond(frameOf("01 03 00 28 00 01"), 90'000ms).response.reply.mid(3, 2)),
              QStringLiteral("00 D2"))
        << "21.0 half a minute later";
    EXPECT_EQ(GetHEXString(bus.respond(frameOf("02 03 00 28 00 01"), 90'000ms).response.reply.mid(3, 2)),
              QStringLiteral("00 FD"))
        << "station 2 still at 25.3";
}

TEST_F(ControlTest, MuteAfterWritesCountsWritesOnly)
{
    EXPECT_EQ(run("station 2 mute-after-writes 2"), QStringLiteral("ok station 2 mute-after-writes 2"));
    EXPECT_FALSE(reply("02 06 01 F4 00 01").isEmpty());
    // This read lies between the two writes and must not use up the countdown; the two-register
    // write after it counts as one.
    EXPECT_FALSE(reply("02 03 01 F4 00 01").isEmpty());
    EXPECT_FALSE(reply("02 10 01 F4 00 02 04 00 02 00 03").isEmpty());
    const StationBus::Answer third = bus.respond(frameOf("02 06 01 F4 00 09"), 0ms);
    EXPECT_EQ(third.response.outcome, Outcome::Muted);
    EXPECT_EQ(bus.respond(frameOf("02 03 01 F4 00 01"), 0ms).response.outcome, Outcome::Muted);
    EXPECT_FALSE(reply("01 03 01 F4 00 01").isEmpty()) << "the others answer";
    EXPECT_EQ(run("unmute"), QStringLiteral("ok unmute"));
    // The register still holds 2 from the two-register write; the 9 sent while muted was not
    // stored.
    EXPECT_EQ(reply("02 03 01 F4 00 01"), QStringLiteral("02 03 02 00 02")) << "the silent write not taken";
    // Three writes in a row are one more than the old limit of 2, so a countdown still running
    // would show here.
    EXPECT_FALSE(reply("02 06 01 F4 00 01").isEmpty()) << "unmuting ends the countdown";
    EXPECT_FALSE(reply("02 06 01 F4 00 01").isEmpty());
    EXPECT_FALSE(reply("02 06 01 F4 00 01").isEmpty());
}

TEST_F(ControlTest, RefusedCommandsChangeNothing)
{
    // An error repeats the whole command after its reason, so the sender can tell which line was
    // refused. A register that cannot be written, such as 0x0021, cannot be stuck, and a station
    // prefix cannot be nested.
    const struct {
        const char* line;
        const char* ack;
    } cases[] = {
        {"bath 0 20", "error usage: bath 1|2|all DEGREES (-200..300): bath 0 20"},
        {"bath 1 twenty", "error usage: bath 1|2|all DEGREES (-200..300): bath 1 twenty"},
        {"bath 1 20 30", "error usage: bath 1|2|all DEGREES (-200..300): bath 1 20 30"},
        {"noise 1 -1", "error usage: noise 1|2|all DEGREES (0..50): noise 1 -1"},
        {"fault 1 maybe", "error usage: fault 1|2|all on|off: fault 1 maybe"},
        {"sensor 1 0 3950", "error usage: sensor 1|2|all R25_OHMS B: sensor 1 0 3950"},
        {"id 65536", "error usage: id 0..65535: id 65536"},
        {"mute-after-writes -1", "error usage: mute-after-writes N: mute-after-writes -1"},
        {"stuck 0x0021", "error usage: stuck WRITABLE_REGISTER [on|off]: stuck 0x0021"},
        {"station 3 mute", "error no station 3: station 3 mute"},
        {"station 1", "error usage: station ADDRESS COMMAND: station 1"},
        {"station x ping", "error usage: station ADDRESS COMMAND: station x ping"},
        {"station 1 station 2 mute", "error unknown command \"station\": station 1 station 2 mute"},
        {"heat", "error unknown command \"heat\": heat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.line), QLatin1String(c.ack));
    // After all the refusals station 1 still has its 25.3 degrees and its first ID.
    EXPECT_EQ(tenths(1, 0), 253);
    EXPECT_EQ(reply("01 03 00 21 00 01"), QStringLiteral("01 03 02 10 00"));
}

TEST_F(ControlTest, SummaryNamesEveryCommandInEightyColumns)
{
    const QString text = ControlInterpreter::summary();
    // A command missing from the summary fails by name, so the text has to grow along with the
    // interpreter.
    for (const char* verb : {"bath", "drift", "noise", "fault", "sensor", "id N", "mute | unmute",
                             "mute-after-writes", "stuck", "station A", "ping"})
        EXPECT_TRUE(text.contains(QLatin1String(verb))) << verb;
    for (const QString& line : text.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 80) << qPrintable(line);
}

} // namespace
