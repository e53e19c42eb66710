/*
 * Pins down how Frame turns request fields into bytes and raw bytes back into fields. Built
 * requests are compared with hex text, while two tables feed reply bytes to the parser and to the
 * length rule, including damaged and cut-off input. The length of a reply is worked out twice,
 * from the request that expects it and from the first bytes that arrive, and the two must agree
 * for the receiver to know where a reply ends.
 */
#include "device/Frame.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameBuild, RequestsCarryTheirFieldsAndCheckSequence)
{
    // The window's "read CH1" frame, as the simulator's tests and mbpoll see it.
    EXPECT_EQ(Frame::readHolding(1, 0x0028, 1).bytes(), hexBytes("01 03 00 28 00 01 04 02"));
    EXPECT_EQ(Frame::writeSingle(1, 0x01F4, 0xFFF6).bytes(), framed("01 06 01 F4 FF F6"));
    // The register count 00 02 and the byte count 04 are not passed in; they follow from the two
    // values.
    const Frame multi = Frame::writeMultiple(0x11, 0x01F4, {0x0005, 0xFFF6});
    EXPECT_EQ(multi.bytes(), framed("11 10 01 F4 00 02 04 00 05 FF F6"));
    EXPECT_EQ(multi.writtenValues(), (QVector<quint16>{0x0005, 0xFFF6}));
    EXPECT_EQ(multi.count(), 2);
}

TEST(FrameBuild, ExpectedReplyLengthFollowsFunctionAndCount)
{
    // A read reply is station, function, byte count, two bytes per register and two check bytes: 3
    // + 2 + 2 = 7, and 125 registers give 3 + 250 + 2 = 255.
    EXPECT_EQ(Frame::readHolding(1, 0x28, 1).expectedReplyLength(), 7);
    EXPECT_EQ(Frame::readHolding(1, 0x28, 2).expectedReplyLength(), 9);
    EXPECT_EQ(Frame::readHolding(1, 0, 125).expectedReplyLength(), 255);
    EXPECT_EQ(Frame::writeSingle(1, 0x1F4, 3).expectedReplyLength(), 8);
    EXPECT_EQ(Frame::writeMultiple(1, 0x1F4, {1, 2}).expectedReplyLength(), 8);
    // Function 04 has no reply length here, and 0 says so.
    EXPECT_EQ(Frame::create(1, 0x04, hexBytes("00 00 00 01")).expectedReplyLength(), 0);
}

struct ParseCase {
    const char* name;
    QByteArray bytes;
    bool checksumOk;
    quint8 station;
    quint8 function;
    bool exception;
    quint8 code;
    QVector<quint16> registers;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of ParseCase.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FrameParse, Fields)
{
    const ParseCase& c = GetParam();
    const Frame f = Frame::fromBytes(c.bytes);
    EXPECT_EQ(f.checksumOk(), c.checksumOk);
    EXPECT_EQ(f.station(), c.station);
    EXPECT_EQ(f.function(), c.function);
    EXPECT_EQ(f.isException(), c.exception);
    EXPECT_EQ(f.exceptionCode(), c.code);
    if (!c.exception) {
        EXPECT_EQ(f.registers(), c.registers);
    }
}

QByteArray spoiled(QByteArray bytes)
{
    // Flipping one bit of the last byte damages the check sequence but leaves the fields intact;
    // the array must not be empty.
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x01);
    return bytes;
}

// A bad check sequence does not blank the fields, so callers must ask checksumOk() themselves. In
// ByteCountBeyondFrame the count claims four bytes but two are there, and just the one register
// present is returned.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameParse,
    ::testing::Values(
        ParseCase{"ReadReplyOneRegister", framed("01 03 02 00 FD"), true, 1, 0x03, false, 0, {0x00FD}},
        ParseCase{"ReadReplyTwoRegisters",
                  framed("11 03 04 00 FD FF F6"),
                  true,
                  0x11,
                  0x03,
                  false,
                  0,
                  {0x00FD, 0xFFF6}},
        ParseCase{"ExceptionIllegalAddress", framed("01 83 02"), true, 1, 0x83, true, 0x02, {}},
        ParseCase{"ExceptionGatewayTarget", framed("01 86 0B"), true, 1, 0x86, true, 0x0B, {}},
        ParseCase{
            "CheckSequenceSpoiled", spoiled(framed("01 03 02 00 FD")), false, 1, 0x03, false, 0, {0x00FD}},
        ParseCase{"ByteCountBeyondFrame", framed("01 03 04 00 FD"), true, 1, 0x03, false, 0, {0x00FD}},
        ParseCase{"TooShortForACheck", hexBytes("01 03 02"), false, 1, 0x03, false, 0, {}},
        ParseCase{"Empty", QByteArray(), false, 0, 0, false, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameParse, WriteEchoFields)
{
    const Frame f = Frame::fromBytes(framed("01 06 01 F4 FF F6"));
    EXPECT_TRUE(f.checksumOk());
    EXPECT_EQ(f.address(), 0x01F4);
    EXPECT_EQ(f.value(), 0xFFF6);
    EXPECT_EQ(Frame::fromBytes(framed("01 10 01 F4 00 02")).count(), 2);
}

// No length means that more bytes are needed to tell; 0 means that the function is not one whose
// length is known.
struct LengthCase {
    const char* name;
    QByteArray bytes;
    int offset;
    std::optional<int> length;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ReplyLength, FromHeader)
{
    const LengthCase& c = GetParam();
    EXPECT_EQ(Frame::replyLengthAt(c.bytes, c.offset), c.length);
}

// Two registers give 3 + 4 + 2 = 9. An exception is 5 long as soon as its function byte is in,
// without waiting for the code. AtOffset counts from the offset, so the two FF bytes are not part
// of its 7.
INSTANTIATE_TEST_SUITE_P(Table, ReplyLength,
                         ::testing::Values(LengthCase{"StationOnly", hexBytes("01"), 0, std::nullopt},
                                           LengthCase{"ReadWithoutByteCount", hexBytes("01 03"), 0,
                                                      std::nullopt},
                                           LengthCase{"ReadTwoRegisters", hexBytes("01 03 04"), 0, 9},
                                           LengthCase{"ExceptionFromFunctionByte", hexBytes("01 83"), 0, 5},
                                           LengthCase{"WriteSingleEcho", hexBytes("01 06"), 0, 8},
                                           LengthCase{"WriteMultipleEcho", hexBytes("01 10"), 0, 8},
                                           LengthCase{"UnknownFunction", hexBytes("01 04 02"), 0, 0},
                                           LengthCase{"AtOffset", hexBytes("FF FF 01 03 02"), 2, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
