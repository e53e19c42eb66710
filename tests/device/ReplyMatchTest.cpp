// The one rule by which the window's exchange and the transaction engine tell whether a checked frame
// answers a request.
#include "device/ReplyMatch.h"
#include "tests/support/Frames.h"

#include <gtest/gtest.h>

namespace {

using E = Outcome::Echo;

const Frame kReadCh1 = Frame::readHolding(1, 0x0028, 1);
const Frame kReadBroadcast = Frame::readHolding(0, 0x0001, 1);
const Frame kWriteOffset = Frame::writeSingle(1, 0x01F4, 5);
const Frame kWriteOffsets = Frame::writeMultiple(1, 0x01F4, {5, 0xFFFB});

TEST(ReplyMatch, EveryMismatchKindAndTheRepliesThatAnswer)
{
    const struct {
        const char* name;
        Frame request;
        const char* reply;
        E echo;
    } cases[] = {
        {"read answered", kReadCh1, "01 03 02 00 FD", E::None},
        {"exception answers", kReadCh1, "01 83 02", E::None},
        {"station 0 takes any station", kReadBroadcast, "07 03 02 00 07", E::None},
        {"write echoed", kWriteOffset, "01 06 01 F4 00 05", E::None},
        {"multiple write confirmed", kWriteOffsets, "01 10 01 F4 00 02", E::None},
        {"other station", kReadCh1, "07 03 02 00 FD", E::Station},
        {"other function", kReadCh1, "01 04 02 00 FD", E::Function},
        {"exception of another function", kReadCh1, "01 86 02", E::Function},
        {"more registers than asked", kReadCh1, "01 03 04 00 FD 00 FE", E::Count},
        {"fewer registers than asked", Frame::readHolding(1, 0x0028, 2), "01 03 02 00 FD", E::Count},
        {"byte count against length", kReadCh1, "01 03 04 00 FD", E::Length},
        {"exception with a tail", kReadCh1, "01 83 02 00", E::Length},
        {"write echo too short", kWriteOffset, "01 06 01 F4 00", E::Length},
        {"write echo other address", kWriteOffset, "01 06 01 F5 00 05", E::Address},
        {"write echo other value", kWriteOffset, "01 06 01 F4 00 06", E::Value},
        {"multiple write other address", kWriteOffsets, "01 10 01 F5 00 02", E::Address},
        {"multiple write other count", kWriteOffsets, "01 10 01 F4 00 01", E::Count},
    };
    for (const auto& c : cases) {
        const Frame reply = Frame::fromBytes(framed(c.reply));
        ASSERT_TRUE(reply.checksumOk()) << c.name;
        EXPECT_EQ(replyMismatch(c.request, reply), c.echo) << c.name;
    }
}

// What the window still decodes of a read that the engine refuses: whole registers, fewer than asked.
TEST(ReplyMatch, FewerRegistersThanAskedAnswerOnlyUnderAtMost)
{
    const Frame readBoth = Frame::readHolding(1, 0x0028, 2);
    const struct {
        const char* name;
        const char* reply;
        E exact;
        E atMost;
    } cases[] = {
        {"one of two", "01 03 02 00 FD", E::Count, E::None},
        {"both", "01 03 04 00 FD 00 F8", E::None, E::None},
        {"half a register", "01 03 01 00", E::Count, E::Count},
        {"more than asked", "01 03 06 00 FD 00 F8 00 01", E::Count, E::Count},
        {"no register", "01 03 00", E::Count, E::Count},
        {"other station", "02 03 02 00 FD", E::Station, E::Station},
        {"byte count against length", "01 03 04 00 FD", E::Length, E::Length},
    };
    for (const auto& c : cases) {
        const Frame reply = Frame::fromBytes(framed(c.reply));
        EXPECT_EQ(replyMismatch(readBoth, reply), c.exact) << c.name;
        EXPECT_EQ(replyMismatch(readBoth, reply, RegisterCount::Exact), c.exact) << c.name;
        EXPECT_EQ(replyMismatch(readBoth, reply, RegisterCount::AtMost), c.atMost) << c.name;
    }
}

// The verdict on a frame as a whole, the same for the window and the engine.
TEST(ReplyMatch, CheckReplyNamesWhatTheFrameSays)
{
    using K = Outcome::Kind;
    QByteArray garbled = framed("01 03 02 00 FD");
    garbled[3] = char(0x01);
    const struct {
        const char* name;
        QByteArray reply;
        K kind;
        E echo;
        quint8 exceptionCode;
    } cases[] = {
        {"answered", framed("01 03 02 00 FD"), K::Ok, E::None, 0},
        {"exception with its code", framed("01 83 02"), K::Exception, E::None, 2},
        {"garbled", garbled, K::CheckFailed, E::None, 0},
        {"too short to check", QByteArray("\x01\x03", 2), K::CheckFailed, E::None, 0},
        {"other station", framed("07 03 02 00 FD"), K::EchoMismatch, E::Station, 0},
        {"exception of another function", framed("01 86 02"), K::EchoMismatch, E::Function, 0},
    };
    for (const auto& c : cases) {
        const Outcome o = checkReply(kReadCh1, Frame::fromBytes(c.reply));
        EXPECT_EQ(o.kind, c.kind) << c.name;
        EXPECT_EQ(o.echo, c.echo) << c.name;
        EXPECT_EQ(o.exceptionCode, c.exceptionCode) << c.name;
    }
    const Frame oneOfTwo = Frame::fromBytes(framed("01 03 02 00 FD"));
    EXPECT_EQ(checkReply(Frame::readHolding(1, 0x0028, 2), oneOfTwo).kind, K::EchoMismatch);
    EXPECT_EQ(checkReply(Frame::readHolding(1, 0x0028, 2), oneOfTwo, RegisterCount::AtMost).kind, K::Ok);
}

} // namespace
