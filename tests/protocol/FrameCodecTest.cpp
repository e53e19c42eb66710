/*
 * Checks the framing of messages with CRC-16/MODBUS and the conversion between bytes and hex text.
 * The CRC tests start from known values, go on to AppendCRC and CheckCRC, and then flip each bit
 * of several frames to see the check fail. The text tests cover both directions, and for bad input
 * they expect an error, the position of the bad piece and no bytes. The tests share only the
 * helper that builds byte arrays.
 */
#include "protocol/FrameCodec.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Takes ints because values above 0x7F, such as 0xFF, would be a narrowing error in a braced list
// of signed char.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int v : values)
        result.append(char(v));
    return result;
}

} // namespace

// The published check value of CRC-16/MODBUS: the nine ASCII digits "123456789" give 0x4B37.
TEST(FrameCodecCrc, CheckValueOfTheNineDigits)
{
    const QByteArray digits("123456789");
    EXPECT_EQ(crc16Modbus(digits.constData(), int(digits.size())), 0x4B37);
    char crcL = 0;
    char crcH = 0;
    GetCRC(digits, int(digits.size()), crcL, crcH);
    // char may be signed, so the bytes are compared as quint8; 0xF7 held in a signed char would
    // otherwise compare as -9. The low byte of 0x4B37 comes out in crcL, the high byte in crcH.
    EXPECT_EQ(quint8(crcL), 0x37);
    EXPECT_EQ(quint8(crcH), 0x4B);
}

TEST(FrameCodecCrc, CoversOnlyTheFirstNumsBytes)
{
    // The array already carries its CRC in the last two bytes. With a count of 6 they must not
    // enter the sum, so the result is again 04 and 02.
    const QByteArray framed = bytes({0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x02});
    char crcL = 0;
    char crcH = 0;
    GetCRC(framed, 6, crcL, crcH);
    EXPECT_EQ(quint8(crcL), 0x04);
    EXPECT_EQ(quint8(crcH), 0x02);
}

TEST(FrameCodecCrc, AppendPutsTheLowByteFirst)
{
    // For no bytes the CRC keeps its starting value 0xFFFF, so the framed result is just FF FF.
    const struct {
        const char* name;
        QByteArray message;
        QByteArray framed;
    } cases[] = {
        {"ReadCh1", bytes({0x01, 0x03, 0x00, 0x28, 0x00, 0x01}),
         bytes({0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x02})},
        {"WriteOffset", bytes({0x01, 0x06, 0x01, 0xF4, 0xFF, 0xF6}),
         bytes({0x01, 0x06, 0x01, 0xF4, 0xFF, 0xF6, 0x08, 0x72})},
        {"NoBytes", QByteArray(), bytes({0xFF, 0xFF})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppendCRC(c.message), c.framed) << c.name;
}

TEST(FrameCodecCrc, CheckAcceptsFramedMessagesAndRefusesShortOnes)
{
    const QByteArray framed = AppendCRC(bytes({0x01, 0x03, 0x02, 0x00, 0xFD}));
    EXPECT_TRUE(CheckCRC(framed, int(framed.size())));
    // Two bytes FF FF are the CRC of no bytes, and still fail: a frame has at least three.
    EXPECT_FALSE(CheckCRC(bytes({0xFF, 0xFF}), 2));
    EXPECT_FALSE(CheckCRC(bytes({0x01}), 1));
    EXPECT_FALSE(CheckCRC(QByteArray(), 0));
    // The count may exceed the array by mistake, and the answer must then be false, not a read
    // past the end. One byte too few fails as well, because the last data byte and the low CRC
    // byte are then taken for the CRC.
    EXPECT_FALSE(CheckCRC(framed, int(framed.size()) + 1)) << "a count beyond the data";
    EXPECT_FALSE(CheckCRC(framed, int(framed.size()) - 1)) << "the CRC is not at the end of the count";
}

// CRC-16 detects every single-bit error; the frames are those the panels send and receive.
TEST(FrameCodecCrc, AnySingleBitFlipFailsTheCheck)
{
    const QByteArray messages[] = {
        bytes({0x01, 0x03, 0x00, 0x28, 0x00, 0x01}),
        bytes({0x01, 0x10, 0x01, 0xF4, 0x00, 0x02, 0x04, 0x00, 0x05, 0xFF, 0xFB}),
        bytes({0x01, 0x03, 0x04, 0x09, 0xC3, 0x09, 0xD0}),
        bytes({0x01, 0x83, 0x02}),
        bytes({0x00}),
    };
    for (const QByteArray& message : messages) {
        const QByteArray framed = AppendCRC(message);
        // The intact frame has to pass first; otherwise the flips below would be refused for some
        // other reason and prove nothing.
        ASSERT_TRUE(CheckCRC(framed, int(framed.size())));
        for (int bit = 0; bit < framed.size() * 8; ++bit) {
            QByteArray flipped = framed;
            // Bits count from the lowest of the first byte: bit 13 is byte 1, mask 0x20. The loop
            // runs over the framed size, so errors in the two CRC bytes are tried too.
            flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
            EXPECT_FALSE(CheckCRC(flipped, int(flipped.size())))
                << GetHEXString(framed).toStdString() << " bit " << bit;
        }
    }
}

TEST(FrameCodecText, HexStringIsTwoUpperCaseDigitsPerByte)
{
    const struct {
        QByteArray data;
        const char* text;
    } cases[] = {
        {bytes({1, 3, 40}), "01 03 28"},         {bytes({10}), "0A"}, {bytes({0, 255}), "00 FF"},
        {bytes({0xab, 0xcd, 0xef}), "AB CD EF"}, {QByteArray(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetHEXString(c.data), QString::fromLatin1(c.text)) << c.text;
}

TEST(FrameCodecText, ByteArrayFromHexText)
{
    // Blanks around the text are ignored, a single digit makes a byte (c gives 0C), and case does
    // not matter. A piece is limited by its value, not its length, so a long run of zeros before
    // FF still gives one byte.
    const struct {
        const char* text;
        const char* delimiter;
        QByteArray bytes;
    } cases[] = {
        {"01 03 00 28 00 01", " ", bytes({0x01, 0x03, 0x00, 0x28, 0x00, 0x01})},
        {"  0a fF  ", " ", bytes({0x0A, 0xFF})},
        {"1 3 c", " ", bytes({0x01, 0x03, 0x0C})},
        {"000000000000000000000FF", " ", bytes({0xFF})},
        {"01,03", ",", bytes({0x01, 0x03})},
    };
    for (const auto& c : cases) {
        const HexTextResult result = GetByteArrForHexString(QString::fromLatin1(c.text), c.delimiter);
        EXPECT_TRUE(result.ok()) << c.text << ": " << describe(result).toStdString();
        EXPECT_EQ(result.bytes, c.bytes) << c.text;
    }
}

// Text that cannot be converted gives no bytes at all, never a wrong byte.
TEST(FrameCodecText, UnconvertibleTextGivesAnError)
{
    // piece is the zero-based index of the first bad piece, or -1 when the text as a whole is
    // empty. Two spaces in "01  03" enclose an empty piece at index 1, and a trailing comma leaves
    // one at index 2. In "01a03" the delimiter A does not match the small a, so the text stays one
    // piece, 0x1A03, too large for a byte.
    const struct {
        const char* text;
        const char* delimiter;
        HexTextError error;
        int piece;
    } cases[] = {
        {"", " ", HexTextError::Empty, -1},
        {"   ", " ", HexTextError::Empty, -1},
        {"01  03", " ", HexTextError::EmptyPiece, 1},
        {"01,03,", ",", HexTextError::EmptyPiece, 2},
        {",01", ",", HexTextError::EmptyPiece, 0},
        {"01 0G", " ", HexTextError::NotHex, 1},
        {"01 -1", " ", HexTextError::NotHex, 1},
        {"0x01", " ", HexTextError::NotHex, 0},
        {"01 100", " ", HexTextError::TooLarge, 1},
        {"FFFFFFFFFFFFFFFFFFFF", " ", HexTextError::TooLarge, 0}, // beyond 64 bits
        {"01a03", "A", HexTextError::TooLarge, 0},                // the delimiter matches case-sensitively
    };
    for (const auto& c : cases) {
        const HexTextResult result = GetByteArrForHexString(QString::fromLatin1(c.text), c.delimiter);
        EXPECT_EQ(result.error, c.error) << '"' << c.text << '"';
        EXPECT_EQ(result.piece, c.piece) << '"' << c.text << '"';
        EXPECT_TRUE(result.bytes.isEmpty()) << '"' << c.text << '"';
        EXPECT_FALSE(describe(result).isEmpty()) << '"' << c.text << '"';
    }
}

TEST(FrameCodecText, DescriptionNamesTheBadByte)
{
    // The index in the result starts at 0 but the description counts from 1, so piece 1 is
    // reported as byte 2. A successful result is described by an empty text.
    EXPECT_EQ(describe(GetByteArrForHexString("01 0G", " ")), "byte 2 of the frame text is not hexadecimal");
    EXPECT_EQ(describe(GetByteArrForHexString("01 03", " ")), QString());
}
