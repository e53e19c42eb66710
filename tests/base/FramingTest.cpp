/*
 * Checks the small text helpers: the parity's number and letter, the framing text made from parity
 * and stop bits, and bytes written as hex. Both tests compare literals and share no state.
 */
#include "base/Framing.h"
#include "base/HexText.h"

#include <gtest/gtest.h>

namespace {

// The parity's values are the module's register positions; its letters are what every framing text
// and the traffic log's files carry.
TEST(Framing, ParityPositionsLettersAndTexts)
{
    const struct {
        Parity parity;
        int position;
        char letter;
        // Held as a double because 1.5 stop bits exist; whole numbers must print without a decimal
        // point.
        double stopBits;
        const char* text;
    } cases[] = {
        {Parity::None, 0, 'N', 1, "8N1"},    {Parity::Odd, 1, 'O', 1, "8O1"},
        {Parity::Even, 2, 'E', 1, "8E1"},    {Parity::None, 0, 'N', 2, "8N2"},
        {Parity::Odd, 1, 'O', 1.5, "8O1.5"}, {Parity::Even, 2, 'E', 2, "8E2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(int(c.parity), c.position) << c.text;
        EXPECT_EQ(parityLetter(c.parity), QLatin1Char(c.letter)) << c.text;
        EXPECT_EQ(parityFromLetter(QLatin1Char(c.letter)), c.parity) << c.text;
        EXPECT_EQ(framingText(c.parity, c.stopBits), QLatin1String(c.text));
    }
    // Letters are matched exactly: a lower-case 'n' gives no parity, not None.
    for (const char other : {'M', 'S', 'n', ' ', '8', '\0'})
        EXPECT_EQ(parityFromLetter(QLatin1Char(other)), std::nullopt) << other;
}

TEST(HexText, UpperCasePairsJoinedByOneBlank)
{
    EXPECT_EQ(hexBytes(QByteArray()), QString());
    EXPECT_EQ(hexBytes(QByteArray("\x01", 1)), QStringLiteral("01"));
    EXPECT_EQ(hexBytes(QByteArray::fromHex("0103002800010C02")), QStringLiteral("01 03 00 28 00 01 0C 02"));
    // A zero byte must not end the text, and bytes from 0x80 up must stay two digits.
    EXPECT_EQ(hexBytes(QByteArray::fromHex("00ff7fa5")), QStringLiteral("00 FF 7F A5"));
}

} // namespace
