/*
 * Feeds request bytes to a ModbusResponder and compares its reply bytes and outcome with tables,
 * with no serial port in between. The responder works on a ModuleRegisters object built just
 * before it, so what a request writes can be seen both in later replies and in the registers
 * themselves. Table tests build a fresh module for each request, while the sequence tests send
 * several requests to one module to show what a write leaves behind. Most messages get their check
 * sequence from framed(); the wire table spells it out, so that damaged and truncated frames can
 * be tested too.
 */
#include "sim/ModbusResponder.h"
#include "sim/ModuleRegisters.h"
#include "tests/support/Frames.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Outcome = ModbusResponse::Outcome;

// Only drift is changed; the other values are the defaults of ModuleSetup, so a changed default
// there changes the reply bytes expected in the tables below.
ModuleSetup exactSetup()
{
    ModuleSetup s;
    s.drift = false; // 25.3 and 24.6 degrees, station 1, 9600 8N1, board 31.2, ID 0x5A3C, B 3950
    return s;
}

struct ResponderCase {
    const char* name;
    const char* request; // message; its check sequence is appended
    const char* reply;   // message; empty when the module stays silent
    // Silent cases all have the same empty reply, so only the outcome tells why the module kept
    // silent.
    Outcome outcome;
};

void PrintTo(const ResponderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResponderTable : public ::testing::TestWithParam<ResponderCase> {};

// Each case gets its own module, so a write in one row cannot change what another row reads.
TEST_P(ResponderTable, AnswersRequestOnFreshModule)
{
    const ResponderCase& c = GetParam();
    ModuleRegisters registers(exactSetup());
    ModbusResponder responder(registers);
    const ModbusResponse r = responder.respond(framed(c.request));
    EXPECT_EQ(r.outcome, c.outcome) << qPrintable(r.text());
    // Silent rows pass an empty message through framed(), so this comparison counts on it adding
    // no check bytes there. Hex text makes a mismatch readable.
    EXPECT_EQ(GetHEXString(r.reply), GetHEXString(framed(c.reply)));
}

// Values of a module fresh from exactSetup(): channel 1 253 tenths (00 FD) and 2530 hundredths (09 E2),
// channel 2 246 (00 F6) and 2460 (09 9C), NTC 9868 ohm (26 8C) and 10180 ohm (27 C4) by the B equation
// with 10 kOhm at 25 degrees and B 3950 (0F 6E), board 312 (01 38), baud position 5 (9600).
const ResponderCase kReads[] = {
    {"Channel1Tenths", "01 03 00 28 00 01", "01 03 02 00 FD", Outcome::Answered},
    {"BothChannelsTenths", "01 03 00 28 00 02", "01 03 04 00 FD 00 F6", Outcome::Answered},
    {"Channel2Tenths", "01 03 00 29 00 01", "01 03 02 00 F6", Outcome::Answered},
    {"BothChannelsHundredths", "01 03 00 3C 00 02", "01 03 04 09 E2 09 9C", Outcome::Answered},
    {"Resistances", "01 03 00 50 00 02", "01 03 04 26 8C 27 C4", Outcome::Answered},
    {"StationAddress", "01 03 00 01 00 01", "01 03 02 00 01", Outcome::Answered},
    {"BaudPosition", "01 03 00 03 00 01", "01 03 02 00 05", Outcome::Answered},
    {"StopAndParity", "01 03 00 08 00 02", "01 03 04 00 00 00 00", Outcome::Answered},
    {"WholeConfigBlock", "01 03 00 00 00 0A",
     "01 03 14 00 00 00 01 00 00 00 05 00 00 00 00 00 00 00 00 00 00 00 00", Outcome::Answered},
    {"UnnamedConfigRegisterReadsZero", "01 03 00 06 00 01", "01 03 02 00 00", Outcome::Answered},
    {"BoardTemperatureAndId", "01 03 00 20 00 02", "01 03 04 01 38 5A 3C", Outcome::Answered},
    {"DetectProbeAtAddress00", "00 03 00 00 00 05", "00 03 0A 00 00 00 01 00 00 00 05 00 00",
     Outcome::Answered},
    {"OffsetsAtAddress00", "00 03 01 F4 00 02", "00 03 04 00 00 00 00", Outcome::Answered},
    {"BValuesAtAddress00", "00 03 02 58 00 02", "00 03 04 0F 6E 0F 6E", Outcome::Answered},
};
// Each table has its own prefix, which is why names such as BaudPosition and StationAddress can
// appear among both the reads and the writes.
INSTANTIATE_TEST_SUITE_P(Reads, ResponderTable, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

// Function 06 is answered with an echo of the request, function 10 with the start register and
// count only. Signed values travel as two's complement words: FF F6 is -10 tenths and F0 60 is
// -4000. These rows check the acknowledgement; the sequence tests check what was stored.
const ResponderCase kWrites[] = {
    {"OffsetSingle", "01 06 01 F4 FF F6", "01 06 01 F4 FF F6", Outcome::Answered},
    {"BValueSingle", "01 06 02 58 0F 6E", "01 06 02 58 0F 6E", Outcome::Answered},
    {"BValueNegativeIsTaken", "01 06 02 59 F0 60", "01 06 02 59 F0 60", Outcome::Answered},
    {"OffsetsMultiple", "01 10 01 F4 00 02 04 00 05 FF FB", "01 10 01 F4 00 02", Outcome::Answered},
    {"BaudPosition", "01 06 00 03 00 06", "01 06 00 03 00 06", Outcome::Answered},
    {"StationAddress", "01 06 00 01 00 05", "01 06 00 01 00 05", Outcome::Answered},
    {"StopBitsAtAddress00", "00 06 00 08 00 02", "00 06 00 08 00 02", Outcome::Answered},
};
INSTANTIATE_TEST_SUITE_P(Writes, ResponderTable, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// The reply carries the function code with its top bit set (03 becomes 83, 10 becomes 90) and then
// the exception code. The count is checked before the map: 126 registers from 0 are both too many
// and unmapped, and the answer is 03. A read of 21 registers from 0x28 ends on the mapped 0x3C but
// crosses a gap, so it gets 02. Two registers from 0xFFFF must not wrap round to the mapped
// 0x0000.
const ResponderCase kExceptions[] = {
    {"OtherFunction04", "01 04 00 28 00 01", "01 84 01", Outcome::Exception},
    {"OtherFunction05", "01 05 00 00 FF 00", "01 85 01", Outcome::Exception},
    {"ReadOutsideBlocks", "01 03 00 0A 00 01", "01 83 02", Outcome::Exception},
    {"ReadRunsOffConfigBlock", "01 03 00 09 00 02", "01 83 02", Outcome::Exception},
    {"ReadAcrossTwoBlocks", "01 03 00 28 00 15", "01 83 02", Outcome::Exception},
    {"ReadPastLastRegister", "01 03 FF FF 00 02", "01 83 02", Outcome::Exception},
    {"ReadCountZero", "01 03 00 28 00 00", "01 83 03", Outcome::Exception},
    {"ReadCount126", "01 03 00 00 00 7E", "01 83 03", Outcome::Exception},
    {"ReadWithExtraByte", "01 03 00 28 00 01 00", "01 83 03", Outcome::Exception},
    {"WriteReadOnlyTemperature", "01 06 00 28 00 10", "01 86 02", Outcome::Exception},
    {"WriteReadOnlyId", "01 06 00 21 12 34", "01 86 02", Outcome::Exception},
    {"WriteUnnamedConfigRegister", "01 06 00 02 00 00", "01 86 02", Outcome::Exception},
    {"WriteOutsideBlocks", "01 06 01 00 00 01", "01 86 02", Outcome::Exception},
    {"WriteBaudPositionNotSupported", "01 06 00 03 00 00", "01 86 03", Outcome::Exception},
    {"WriteBaudPositionPastList", "01 06 00 03 00 0C", "01 86 03", Outcome::Exception},
    {"WriteStationZero", "01 06 00 01 00 00", "01 86 03", Outcome::Exception},
    {"WriteStation248", "01 06 00 01 00 F8", "01 86 03", Outcome::Exception},
    {"WriteParity3", "01 06 00 09 00 03", "01 86 03", Outcome::Exception},
    {"WriteOffset128Tenths", "01 06 01 F4 00 80", "01 86 03", Outcome::Exception},
    {"WriteOffsetMinus129Tenths", "01 06 01 F5 FF 7F", "01 86 03", Outcome::Exception},
    {"MultipleByteCountMismatch", "01 10 01 F4 00 02 03 00 05 FF FB", "01 90 03", Outcome::Exception},
    {"MultipleFrameShorterThanByteCount", "01 10 01 F4 00 02 04 00 05", "01 90 03", Outcome::Exception},
    {"MultipleCountZero", "01 10 01 F4 00 00 00", "01 90 03", Outcome::Exception},
    {"MultipleReadOnly", "01 10 00 28 00 01 02 00 00", "01 90 02", Outcome::Exception},
    {"MultipleOneValueOutOfRange", "01 10 01 F4 00 02 04 00 05 00 80", "01 90 03", Outcome::Exception},
};
INSTANTIATE_TEST_SUITE_P(Exceptions, ResponderTable, ::testing::ValuesIn(kExceptions),
                         [](const auto& info) { return std::string(info.param.name); });

// The station is checked before the function: an exception sent for another station's request
// would collide with that station's own reply on a shared line. The last row is three bytes long
// with its check sequence and so has no function code.
const ResponderCase kSilence[] = {
    {"OtherStation", "02 03 00 28 00 01", "", Outcome::OtherStation},
    {"OtherStationUnknownFunction", "02 04 00 28 00 01", "", Outcome::OtherStation},
    {"AddressAndCrcOnly", "01", "", Outcome::TooShort},
};
INSTANTIATE_TEST_SUITE_P(Silence, ResponderTable, ::testing::ValuesIn(kSilence),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames given whole, with their check bytes as they travel (01 03 00 28 00 01 04 02 is the tool's
// channel-1 read; 79 C5 computed independently of the codec).
struct WireCase {
    // Both frames are literal bytes, so a mistake in the check sequence code cannot cancel itself
    // out by being made on both sides of the comparison.
    const char* name;
    const char* request;
    const char* reply;
    Outcome outcome;
};

void PrintTo(const WireCase& c, std::ostream* os)
{
    *os << c.name;
}

class WireTable : public ::testing::TestWithParam<WireCase> {};

TEST_P(WireTable, AnswersWireFrame)
{
    const WireCase& c = GetParam();
    ModuleRegisters registers(exactSetup());
    ModbusResponder responder(registers);
    // hexBytes() adds no check sequence, unlike framed(), so the frame goes in exactly as the
    // table gives it.
    const ModbusResponse r = responder.respond(hexBytes(c.request));
    EXPECT_EQ(r.outcome, c.outcome) << qPrintable(r.text());
    EXPECT_EQ(GetHEXString(r.reply), GetHEXString(hexBytes(c.reply)));
}

// The check sequence travels low byte first, so 04 02 is right and 02 04 is refused. It is checked
// before the function code: function 04 with a wrong check gets silence, not exception 01. Frames
// of three bytes or fewer count as too short before any check is made.
const WireCase kWire[] = {
    {"Channel1Read", "01 03 00 28 00 01 04 02", "01 03 02 00 FD 79 C5", Outcome::Answered},
    {"DetectProbe", "00 03 00 00 00 05 84 18", "00 03 0A 00 00 00 01 00 00 00 05 00 00 26 F6",
     Outcome::Answered},
    {"CrcLowByteFlipped", "01 03 00 28 00 01 05 02", "", Outcome::BadCrc},
    {"CrcBytesSwapped", "01 03 00 28 00 01 02 04", "", Outcome::BadCrc},
    {"PayloadBitFlipped", "01 03 00 29 00 01 04 02", "", Outcome::BadCrc},
    {"BadCrcAtAddress00", "00 03 00 00 00 05 84 19", "", Outcome::BadCrc},
    {"BadCrcOnUnknownFunction", "01 04 00 28 00 01 00 00", "", Outcome::BadCrc},
    {"ThreeBytes", "01 03 00", "", Outcome::TooShort},
    {"Empty", "", "", Outcome::TooShort},
};
INSTANTIATE_TEST_SUITE_P(Wire, WireTable, ::testing::ValuesIn(kWire),
                         [](const auto& info) { return std::string(info.param.name); });

// Requests in order against one module; each reply (or its absence) as it should come.
struct Step {
    const char* request;
    const char* reply;
};

// The steps share the responder, so each one sees the state left by those before it, and a failed
// step can make later ones fail as well. Only replies are compared, not outcomes. Step numbers in
// the messages start at 0.
void runSteps(ModbusResponder& responder, std::initializer_list<Step> steps)
{
    int i = 0;
    for (const Step& s : steps) {
        const ModbusResponse r = responder.respond(framed(s.request));
        EXPECT_EQ(GetHEXString(r.reply), GetHEXString(framed(s.reply))) << "step " << i << ": " << s.request;
        ++i;
    }
}

// One offset step is a tenth, so it adds 1 to the tenths word and 10 to the hundredths word: 253 +
// 5 = 258 (01 02) and 2530 + 50 = 2580 (0A 14). On channel 2, 246 - 10 = 236 (00 EC).
TEST(ModbusResponderSequence, OffsetWriteMovesItsOwnChannelInTenthsAndHundredths)
{
    ModuleRegisters registers(exactSetup());
    ModbusResponder responder(registers);
    runSteps(responder, {
                            {"01 06 01 F4 00 05", "01 06 01 F4 00 05"},    // +0.5 on channel 1
                            {"01 03 00 28 00 02", "01 03 04 01 02 00 F6"}, // 258, channel 2 still 246
                            {"01 03 00 3C 00 02", "01 03 04 0A 14 09 9C"}, // 2580, 2460
                            {"01 03 01 F4 00 02", "01 03 04 00 05 00 00"},
                            {"01 06 01 F5 FF F6", "01 06 01 F5 FF F6"},    // -1.0 on channel 2
                            {"01 03 00 28 00 02", "01 03 04 01 02 00 EC"}, // 258, 236
                        });
}

// The first value, 5, is allowed and the second, 128, is not. Storing values while checking them
// would leave 00 05 in the first register, so the whole request has to be checked before anything
// is written. The second write shows that the same registers still accept a good pair.
TEST(ModbusResponderSequence, RefusedMultipleWriteChangesNothing)
{
    ModuleRegisters registers(exactSetup());
    ModbusResponder responder(registers);
    runSteps(responder, {
                            {"01 10 01 F4 00 02 04 00 05 00 80", "01 90 03"},
                            {"01 03 01 F4 00 02", "01 03 04 00 00 00 00"},
                            {"01 10 01 F4 00 02 04 00 05 FF FB", "01 10 01 F4 00 02"},
                            {"01 03 01 F4 00 02", "01 03 04 00 05 FF FB"},
                        });
}

// The acknowledgement still comes from station 1, where the master expects it. After that station
// 1 is silent and station 5 answers. Address 00 reaches the module whatever its station, and the
// reply repeats 00, not the real address.
TEST(ModbusResponderSequence, NewStationAddressAppliesAfterItsReply)
{
    ModuleRegisters registers(exactSetup());
    ModbusResponder responder(registers);
    runSteps(responder, {
                            {"01 06 00 01 00 05", "01 06 00 01 00 05"},
                            {"01 03 00 01 00 01", ""},
                            {"05 03 00 01 00 01", "05 03 02 00 05"},
                            {"00 03 00 01 00 01", "00 03 02 00 05"},
                        });
}

// The register keeps the plain 16-bit word: -4000 written as F0 60 comes back as F0 60, which a
// master reading it unsigned sees as 61536.
TEST(ModbusResponderSequence, BValueWrittenSignedReadsBackUnsigned)
{
    ModuleRegisters registers(exactSetup());
    ModbusResponder responder(registers);
    runSteps(responder, {
                            {"01 10 02 58 00 02 04 F0 60 0F 6E", "01 10 02 58 00 02"},
                            {"00 03 02 58 00 02", "00 03 04 F0 60 0F 6E"},
                        });
}

TEST(ModbusResponderSequence, LineWritesChangeTheModulesLine)
{
    struct LineCase {
        const char* request;
        LineSettings expected;
    };
    using P = LineSettings::Parity;
    using S = LineSettings::StopBits;
    // Every case starts from 9600 baud, no parity and one stop bit, so only the setting written
    // may differ. Stop code 1 is one and a half bits and 2 is two; parity code 1 is odd and 2 is
    // even.
    const LineCase cases[] = {
        {"01 06 00 03 00 06", {19200, P::None, S::One}},
        {"01 06 00 03 00 08", {43000, P::None, S::One}},
        {"01 06 00 03 00 09", {56000, P::None, S::One}},
        {"01 06 00 03 00 0B", {115200, P::None, S::One}},
        {"01 06 00 08 00 02", {9600, P::None, S::Two}},
        {"01 06 00 08 00 01", {9600, P::None, S::OneAndHalf}},
        {"01 06 00 09 00 02", {9600, P::Even, S::One}},
        {"01 10 00 08 00 02 04 00 02 00 01", {9600, P::Odd, S::Two}},
        {"01 06 00 03 00 00", {9600, P::None, S::One}}, // refused
    };
    for (const LineCase& c : cases) {
        ModuleRegisters registers(exactSetup());
        ModbusResponder responder(registers);
        // The reply is not looked at here; the tables above cover it. This test asks what the
        // registers now report as the line.
        responder.respond(framed(c.request));
        EXPECT_EQ(registers.line().text(), c.expected.text()) << c.request;
    }
}

// The fault word F8 00 is -2048 in both the tenths and the hundredths register, not scaled between
// them. It also replaces the sum with the offset: adding 5 would give F8 05 and no longer be
// recognised as the fault value.
TEST(ModbusResponderSequence, FaultyChannelReadsMinus2048AndOpenResistance)
{
    ModuleSetup setup = exactSetup();
    setup.sensorFault = {false, true};
    ModuleRegisters registers(setup);
    ModbusResponder responder(registers);
    runSteps(responder, {
                            {"01 03 00 28 00 02", "01 03 04 00 FD F8 00"},
                            {"01 03 00 3C 00 02", "01 03 04 09 E2 F8 00"},
                            {"01 03 00 50 00 02", "01 03 04 26 8C FF FF"},
                            {"01 06 01 F5 00 05", "01 06 01 F5 00 05"}, // an offset does not hide the fault
                            {"01 03 00 29 00 01", "01 03 02 F8 00"},
                        });
}

// The responses are built by hand, so no request has to provoke them. Only the exception outcome
// adds a number, its code in two digits.
TEST(ModbusResponseText, NamesEveryOutcome)
{
    const struct {
        ModbusResponse response;
        const char* text;
    } cases[] = {
        {{Outcome::Answered, ModbusException::None, {}}, "answered"},
        {{Outcome::Exception, ModbusException::IllegalDataAddress, {}}, "exception 02"},
        {{Outcome::BadCrc, ModbusException::None, {}}, "no reply: wrong CRC"},
        {{Outcome::OtherStation, ModbusException::None, {}}, "no reply: other station"},
        {{Outcome::TooShort, ModbusException::None, {}}, "no reply: too short"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.response.text(), QLatin1String(c.text));
}

} // namespace
