// The Modbus TCP header codec: frames as hex, as the Modbus Messaging on TCP/IP Implementation Guide
// lays them out (big-endian words; the length counts the unit id and the PDU).
#include "device/MbapCodec.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>

namespace {

using S = Mbap::Status;

// For a status other than Complete the table expects an empty PDU and nothing consumed, so a
// caller's buffer position does not move.
struct DecodeCase {
    const char* name;
    const char* bytes;
    S status;
    Mbap::Header header; // checked whenever seven bytes are in
    const char* pdu;     // Complete only
    int consumed;
};

class MbapDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(MbapDecode, ReadsTheFirstAdu)
{
    const DecodeCase& c = GetParam();
    const Mbap::Decoded d = Mbap::decode(hexBytes(c.bytes));
    EXPECT_EQ(d.status, c.status);
    // With fewer than seven bytes the header is not compared, so the empty header of
    // HeaderNotAllIn is a placeholder and not an expectation.
    if (hexBytes(c.bytes).size() >= Mbap::kHeaderLength) {
        EXPECT_EQ(d.header, c.header);
    }
    EXPECT_EQ(d.pdu, hexBytes(c.pdu));
    EXPECT_EQ(d.consumed, c.consumed);
}

// The length field starts counting at the unit id, so an ADU takes six bytes more than it says: 6
// + 5 = 11 for ReadReply. FollowedByTheNext consumes 6 + 3 = 9 and leaves the three bytes of the
// next ADU. 254 is the largest length accepted, and 255 is refused from the header alone, without
// waiting for the rest.
INSTANTIATE_TEST_SUITE_P(
    Frames, MbapDecode,
    ::testing::Values(
        DecodeCase{
            "ReadReply", "00 01 00 00 00 05 01 03 02 00 FD", S::Complete, {1, 0, 5, 1}, "03 02 00 FD", 11},
        DecodeCase{"FollowedByTheNext",
                   "12 34 00 00 00 03 07 83 02 12 35 00",
                   S::Complete,
                   {0x1234, 0, 3, 7},
                   "83 02",
                   9},
        DecodeCase{"HighTransactionId",
                   "FF FE 00 00 00 06 F7 06 00 28 00 01",
                   S::Complete,
                   {0xFFFE, 0, 6, 0xF7},
                   "06 00 28 00 01",
                   12},
        DecodeCase{"HeaderNotAllIn", "00 01 00 00 00", S::Incomplete, {}, "", 0},
        DecodeCase{"PduNotAllIn", "00 01 00 00 00 05 01 03 02", S::Incomplete, {1, 0, 5, 1}, "", 0},
        DecodeCase{
            "WrongProtocol", "00 01 00 01 00 05 01 03 02 00 FD", S::WrongProtocol, {1, 1, 5, 1}, "", 0},
        DecodeCase{"LengthZero", "00 01 00 00 00 00 01", S::LengthZero, {1, 0, 0, 1}, "", 0},
        DecodeCase{
            "LengthBeyondLargestFrame", "00 01 00 00 00 FF 01 03", S::LengthTooLong, {1, 0, 255, 1}, "", 0},
        DecodeCase{"LargestFrame", "00 01 00 00 00 FE 01", S::Incomplete, {1, 0, 254, 1}, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MbapEncode, RtuRequestBecomesAduUnderItsTransaction)
{
    // Read two registers from 0x0028 at station 5: the check sequence goes, the station becomes the unit.
    EXPECT_EQ(Mbap::fromRtu(0x0102, framed("05 03 00 28 00 02")),
              hexBytes("01 02 00 00 00 06 05 03 00 28 00 02"));
    // Eight PDU bytes remain once station and check sequence are taken off, and the unit id makes
    // the length 9.
    EXPECT_EQ(Mbap::fromRtu(7, framed("01 10 00 28 00 01 02 00 FD")),
              hexBytes("00 07 00 00 00 09 01 10 00 28 00 01 02 00 FD"));
    // Without two check bytes just the station would be left, with no function code, so the result
    // is empty.
    EXPECT_TRUE(Mbap::fromRtu(1, hexBytes("01 03 00")).isEmpty()) << "too short to hold a PDU";
}

TEST(MbapEncode, ReplyBecomesRtuWithItsCheckSequence)
{
    // The unit id goes back in front as the station and the check sequence is computed anew, since
    // the TCP side carries none.
    EXPECT_EQ(Mbap::toRtu(1, hexBytes("03 02 00 FD")), framed("01 03 02 00 FD"));
    EXPECT_EQ(Mbap::toRtu(9, hexBytes("83 0B")), framed("09 83 0B"));
}

TEST(MbapEncode, EncodeAndDecodeAgree)
{
    // The length 4 is the unit id plus the three PDU bytes; it has to fit the PDU for decode to
    // find the ADU complete.
    const Mbap::Header h{0xBEEF, 0, 4, 0x11};
    const QByteArray adu = Mbap::encode(h, hexBytes("06 00 01"));
    const Mbap::Decoded d = Mbap::decode(adu);
    EXPECT_EQ(d.status, S::Complete);
    EXPECT_EQ(d.header, h);
    EXPECT_EQ(d.pdu, hexBytes("06 00 01"));
}

} // namespace
