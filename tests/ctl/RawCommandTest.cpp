/*
 * Runs RawCommand::parseFrame() over command-line arguments, given as one text or as a word per
 * byte, and checks the number of bytes parsed or a fragment of the refusal.
 */
#include "ctl/RawCommand.h"

#include <gtest/gtest.h>

namespace {

// Gives two-digit words counting up from 00. The mask starts again after ff, so 300 words end at
// 2b and are still valid pairs; only their number can cause a refusal.
QStringList frameWords(int bytes)
{
    QStringList words;
    for (int i = 0; i < bytes; ++i)
        words << QStringLiteral("%1").arg(i & 0xFF, 2, 16, QLatin1Char('0'));
    return words;
}

TEST(RawFrameText, TakesHexPairsUpToTheLargestFrame)
{
    struct Case {
        const char* name;
        QStringList arguments;
        int bytes;         // parsed; -1 when refused
        const char* error; // part of the refusal
    };
    // Two upper limits have refusals of their own: 255 words are told the limit of 254, while 300
    // get a text that names 256 bytes. Positions in the texts count from 1, so "01 003" blames
    // byte 2.
    const Case cases[] = {
        {"one argument", {QStringLiteral("01 03 00 28 00 01")}, 6, ""},
        {"one argument per byte, lower case",
         {QStringLiteral("01"), QStringLiteral("0a"), QStringLiteral("ff")},
         3,
         ""},
        {"extra blanks", {QStringLiteral("  01   03 ")}, 2, ""},
        {"largest message", frameWords(254), 254, ""},
        {"one byte over the largest frame", frameWords(255), -1, "at most 254 bytes, not 255"},
        {"far over", frameWords(300), -1, "most 256 bytes"},
        {"single digits", {QStringLiteral("1 3 0 28 0 1")}, -1, "byte 1 (\"1\") is not a pair of hex digits"},
        {"pairs run together", {QStringLiteral("010300280001")}, -1, "hex pairs"},
        {"three digits", {QStringLiteral("01 003")}, -1, "byte 2 (\"003\")"},
        {"not hexadecimal", {QStringLiteral("01 0g")}, -1, "byte 2 of the frame text is not hexadecimal"},
        {"prefixed", {QStringLiteral("0x01 03")}, -1, "not hexadecimal"},
        {"station only", {QStringLiteral("01")}, -1, "at least a station and a function byte"},
        {"nothing", {}, -1, "empty"},
    };
    for (const Case& c : cases) {
        QString error;
        const std::optional<QByteArray> frame = RawCommand::parseFrame(c.arguments, &error);
        if (c.bytes < 0) {
            EXPECT_FALSE(frame) << c.name;
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.name << ": " << qPrintable(error);
            // A refused case has no frame, and the size check below would dereference an empty
            // optional.
            continue;
        }
        ASSERT_TRUE(frame) << c.name << ": " << qPrintable(error);
        EXPECT_EQ(frame->size(), c.bytes) << c.name;
    }
    QString error;
    // The table compares sizes only; this checks the byte values, with upper and lower case mixed
    // in one argument.
    EXPECT_EQ(RawCommand::parseFrame({QStringLiteral("01 0A ff")}, &error), QByteArray("\x01\x0a\xff", 3));
}

} // namespace
