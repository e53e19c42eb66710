/*
 * Checks the conversions between the module's integers and text in both directions: bytes and
 * words to hex, scaled integers to decimal text in a locale, and typed text back to integers. Each
 * test is a table of literal cases run through one function, with the failing input printed beside
 * the mismatch. Typed text is split by outcome: one test expects a value, the next the kind of
 * refusal, and the last checks the message made from such a refusal. The tests share only
 * constants, so they can run in any order.
 */
#include "protocol/Conversions.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The C locale writes a decimal point while German and French write a comma, so raw 253 in tenths
// must read 25.3 in the first and 25,3 in the others.
const QLocale kC = QLocale::c();
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);
const QLocale kSwedish(QLocale::Swedish, QLocale::Sweden); // writes its minus sign as U+2212
const QLocale kChinese(QLocale::Chinese, QLocale::China);

using Kind = InputError::Kind;

} // namespace

TEST(Conversions, ByteAndWordText)
{
    EXPECT_EQ(byteText(0), "00");
    EXPECT_EQ(byteText(5), "05");
    EXPECT_EQ(byteText(11), "0B");
    EXPECT_EQ(byteText(0x11), "11");
    EXPECT_EQ(byteText(247), "F7");
    // The words are listed signed but shown as their sixteen bits, high byte first: -10 is 65526
    // as quint16, hence FF F6, and 3950 is 0x0F6E, hence 0F 6E. Small values keep their leading
    // zeros, so 5 gives 00 05.
    const std::pair<qint16, const char*> words[] = {
        {-10, "FF F6"},   {3950, "0F 6E"},  {-1, "FF FF"},     {0, "00 00"}, {300, "01 2C"},
        {-4000, "F0 60"}, {32767, "7F FF"}, {-32768, "80 00"}, {5, "00 05"},
    };
    for (const auto& [word, text] : words)
        EXPECT_EQ(wordText(quint16(word)), QString::fromLatin1(text)) << word;
}

TEST(Conversions, RoundHalfEven)
{
    // Only exact halves go to the even neighbour: 12.5 falls to 12 while 13.5 rises to 14, and the
    // same holds below zero. 2.4 and 2.6 take the nearest integer as usual. The function itself
    // applies no 16-bit limit, so 32767.5 gives 32768; the range is a matter for the typed
    // conversion.
    const std::pair<double, double> cases[] = {
        {12.5, 12}, {13.5, 14}, {-2.5, -2}, {-3.5, -4}, {0.5, 0},  {1.5, 2},
        {2.4, 2},   {2.6, 3},   {-2.6, -3}, {5, 5},     {-0.4, 0}, {32767.5, 32768},
    };
    for (const auto& [x, rounded] : cases)
        EXPECT_EQ(roundHalfEven(x), rounded) << x;
}

TEST(Conversions, ByteToIntegerIsSigned16Bit)
{
    // The first byte is the high one and the result is read as two's complement: F8 00 is 63488,
    // less 65536 gives -2048. 00 FD stays 253 because the top bit is clear.
    const struct {
        quint8 a, b;
        float nums;
    } cases[] = {
        {0x00, 0xFD, 253}, {0xF8, 0x00, -2048}, {0x7F, 0xFF, 32767}, {0x80, 0x00, -32768},
        {0xFF, 0xFF, -1},  {0xFF, 0xF6, -10},   {0x00, 0x00, 0},
    };
    for (const auto& c : cases) {
        // Starts from a value that no case expects, so a call that left the output untouched would
        // fail here.
        float nums = 12345;
        byte_to_Integer(nums, c.a, c.b);
        EXPECT_EQ(nums, c.nums) << int(c.a) << ' ' << int(c.b);
    }
}

TEST(Conversions, ScaledTextIsTheExactQuotient)
{
    // The raw value is divided by 10 to the power of decimals and trailing zeros are dropped: 2510
    // with two decimals is 25.1, and 2500 is 25. Zeros after the separator that carry value stay,
    // as in 0.07. The 32-bit raw type holds both signed and unsigned register readings, so 65535
    // and -32768 both appear. The minus sign is the plain hyphen even for Swedish, whose own sign
    // is U+2212.
    const struct {
        qint32 raw;
        int decimals;
        QLocale locale;
        const char* text;
    } cases[] = {
        {250, 1, kC, "25"},        {253, 1, kC, "25.3"},        {5, 1, kC, "0.5"},
        {-10, 1, kC, "-1"},        {-5, 1, kC, "-0.5"},         {0, 1, kC, "0"},
        {-2048, 1, kC, "-204.8"},  {2512, 2, kC, "25.12"},      {2510, 2, kC, "25.1"},
        {2500, 2, kC, "25"},       {7, 2, kC, "0.07"},          {-32768, 2, kC, "-327.68"},
        {32767, 1, kC, "3276.7"},  {65535, 0, kC, "65535"},     {-32768, 0, kC, "-32768"},
        {253, 1, kGerman, "25,3"}, {2512, 2, kFrench, "25,12"}, {-5, 1, kGerman, "-0,5"},
        {-10, 1, kSwedish, "-1"},  {-25, 1, kSwedish, "-2,5"},  {253, 1, kChinese, "25.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaledText(c.raw, c.decimals, c.locale), QString::fromUtf8(c.text))
            << c.raw << " /10^" << c.decimals << " in " << c.locale.name().toStdString();
}

// What a technician may type, converted for each kind of box.
TEST(Conversions, TypedNumbersAccepted)
{
    // Offsets are scaled by ten before rounding: 1.25 becomes 12.5 and gives 12, 0.75 becomes 7.5
    // and gives 8, and 0.05 becomes 0.5 and gives 0. B values round the same way without scaling,
    // and 32768 to 65535 stay as typed instead of turning negative. Addresses are judged by value,
    // not by spelling, so 3.0, 007 and twenty digits of mostly zeros pass.
    const struct {
        const char* text;
        QLocale locale;
        ValueKind kind;
        qint32 value;
    } cases[] = {
        // Offsets in tenths, rounded halves to even.
        {"1.25", kC, ValueKind::OffsetTenths, 12},
        {"-0.25", kC, ValueKind::OffsetTenths, -2},
        {"0.5", kC, ValueKind::OffsetTenths, 5},
        {"-1", kC, ValueKind::OffsetTenths, -10},
        {"0.75", kC, ValueKind::OffsetTenths, 8},
        {"0.05", kC, ValueKind::OffsetTenths, 0},
        {"0.15", kC, ValueKind::OffsetTenths, 2},
        {"12.7", kC, ValueKind::OffsetTenths, 127},
        {"3276.7", kC, ValueKind::OffsetTenths, 32767},
        {"-3276.8", kC, ValueKind::OffsetTenths, -32768},
        {".5", kC, ValueKind::OffsetTenths, 5},
        {"5.", kC, ValueKind::OffsetTenths, 50},
        {"-.5", kC, ValueKind::OffsetTenths, -5},
        {"+2", kC, ValueKind::OffsetTenths, 20},
        {"  2.5  ", kC, ValueKind::OffsetTenths, 25},
        {"-0", kC, ValueKind::OffsetTenths, 0},
        // Either separator, whatever the locale.
        {"1,5", kGerman, ValueKind::OffsetTenths, 15},
        {"1.5", kGerman, ValueKind::OffsetTenths, 15},
        {"-0,25", kFrench, ValueKind::OffsetTenths, -2},
        {"\u22121,5", kSwedish, ValueKind::OffsetTenths, -15},
        // B values, rounded halves to even.
        {"3950", kC, ValueKind::BValue, 3950},
        {"-1", kC, ValueKind::BValue, -1},
        {"-4000", kC, ValueKind::BValue, -4000},
        {"3950.5", kC, ValueKind::BValue, 3950},
        {"3951.5", kC, ValueKind::BValue, 3952},
        {"-0.5", kC, ValueKind::BValue, 0},
        {"32767", kC, ValueKind::BValue, 32767},
        {"-32768", kC, ValueKind::BValue, -32768},
        {"32767.4", kC, ValueKind::BValue, 32767},
        // What a read shows unsigned can be written back: the same sixteen bits.
        {"32768", kC, ValueKind::BValue, 32768},
        {"32767.5", kC, ValueKind::BValue, 32768},
        {"61536", kC, ValueKind::BValue, 61536},
        {"65535", kC, ValueKind::BValue, 65535},
        // Whole numbers; a zero fraction is still whole.
        {"0", kC, ValueKind::StationAddress, 0},
        {"255", kC, ValueKind::StationAddress, 255},
        {" 17 ", kC, ValueKind::StationAddress, 17},
        {"\u3000"
         "17",
         kChinese, ValueKind::StationAddress, 17}, // an ideographic space from the IME
        {"+7", kC, ValueKind::StationAddress, 7},
        {"007", kC, ValueKind::StationAddress, 7},
        {"00000000000000000007", kC, ValueKind::StationAddress, 7},
        {"3.0", kC, ValueKind::StationAddress, 3},
        {"3,00", kGerman, ValueKind::StationAddress, 3},
        {"-0", kC, ValueKind::StationAddress, 0},
        {"300", kC, ValueKind::NewStationAddress, 300},
        {"65535", kC, ValueKind::NewStationAddress, 65535},
    };
    for (const auto& c : cases) {
        // The literals hold characters outside ASCII, such as U+2212 and U+3000, so they have to
        // be decoded as UTF-8; Latin-1 would turn each into several wrong characters.
        const ConvertedValue converted = convertTyped(c.kind, QString::fromUtf8(c.text), c.locale);
        EXPECT_TRUE(converted.ok()) << '"' << c.text << '"';
        EXPECT_EQ(converted.value, c.value) << '"' << c.text << '"';
    }
}

TEST(Conversions, TypedNumbersRefused)
{
    // A 1 followed by 400 zeros lies beyond the largest double, about 1.8e308. It is still a
    // well-formed number, so the refusal must be OutOfRange and not NotANumber.
    const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    // The kind of refusal follows the first thing that is wrong: the text must be a number, then
    // whole where an address is wanted, then within range. So -1 as an address is OutOfRange,
    // while 1.5 is NotWhole. Range is tested after rounding: 3276.75 scales to 32767.5, rounds to
    // 32768 and no longer fits an offset, and 65535.5 as a B value rounds to 65536. The same text
    // can differ by locale: 1,5 is an offset in German but no number in the C locale.
    const struct {
        QString text;
        QLocale locale;
        ValueKind kind;
        Kind error;
    } cases[] = {
        // Not numbers at all, including the blanks a read without reply leaves behind.
        {"", kC, ValueKind::OffsetTenths, Kind::NotANumber},
        {" ", kC, ValueKind::OffsetTenths, Kind::NotANumber},
        {"abc", kC, ValueKind::BValue, Kind::NotANumber},
        {"-", kC, ValueKind::OffsetTenths, Kind::NotANumber},
        {".", kC, ValueKind::OffsetTenths, Kind::NotANumber},
        {"--1", kC, ValueKind::OffsetTenths, Kind::NotANumber},
        {"+-1", kC, ValueKind::OffsetTenths, Kind::NotANumber},
        {"1.2.3", kC, ValueKind::OffsetTenths, Kind::NotANumber},
        {"1.5,3", kGerman, ValueKind::OffsetTenths, Kind::NotANumber},
        {"1,5", kC, ValueKind::OffsetTenths, Kind::NotANumber}, // a group separator here, not a decimal one
        {"1 000", kC, ValueKind::BValue, Kind::NotANumber},
        {"1e2", kC, ValueKind::BValue, Kind::NotANumber},
        {"0x10", kC, ValueKind::StationAddress, Kind::NotANumber},
        {"- 1", kC, ValueKind::OffsetTenths, Kind::NotANumber},
        {"12a", kC, ValueKind::StationAddress, Kind::NotANumber},
        {"inf", kC, ValueKind::BValue, Kind::NotANumber},
        {"\uFF11\uFF12", kChinese, ValueKind::StationAddress, Kind::NotANumber}, // full-width digits
        // Fractions where a whole number is needed.
        {"1.5", kC, ValueKind::StationAddress, Kind::NotWhole},
        {"1.05", kC, ValueKind::NewStationAddress, Kind::NotWhole},
        {"1,5", kGerman, ValueKind::StationAddress, Kind::NotWhole},
        // Values that do not fit.
        {"256", kC, ValueKind::StationAddress, Kind::OutOfRange},
        {"-1", kC, ValueKind::StationAddress, Kind::OutOfRange},
        {"99999999999", kC, ValueKind::StationAddress, Kind::OutOfRange},
        {"99999999999999999999", kC, ValueKind::NewStationAddress, Kind::OutOfRange}, // beyond 64 bits
        {"65536", kC, ValueKind::NewStationAddress, Kind::OutOfRange},
        {"-1", kC, ValueKind::NewStationAddress, Kind::OutOfRange},
        {"3276.8", kC, ValueKind::OffsetTenths, Kind::OutOfRange},
        {"3276.75", kC, ValueKind::OffsetTenths, Kind::OutOfRange}, // 32767.5 rounds to even 32768
        {"-3276.9", kC, ValueKind::OffsetTenths, Kind::OutOfRange},
        {"65536", kC, ValueKind::BValue, Kind::OutOfRange},
        {"-32769", kC, ValueKind::BValue, Kind::OutOfRange},
        {"65535.5", kC, ValueKind::BValue, Kind::OutOfRange}, // rounds to even 65536
        {"-32768.6", kC, ValueKind::BValue, Kind::OutOfRange},
        {huge, kC, ValueKind::BValue, Kind::OutOfRange},
    };
    for (const auto& c : cases) {
        const ConvertedValue converted = convertTyped(c.kind, c.text, c.locale);
        // An assertion that ends the test, because the next statement dereferences error, which a
        // successful conversion does not set. Cutting the text to 20 characters keeps the
        // 401-digit case from flooding the output.
        ASSERT_FALSE(converted.ok()) << '"' << c.text.left(20).toStdString() << '"';
        EXPECT_EQ(*converted.error, c.error) << '"' << c.text.left(20).toStdString() << '"';
    }
}

TEST(Conversions, InputErrorNamesTheBoxAndItsRange)
{
    // The kind sets the range, but the field picks the name: just1 and just2 share OffsetTenths,
    // yet one message says CH1 and the other CH2. Limits follow the locale, so German reads
    // -3276,8. The inner loop expects one message for the three error kinds, since the range tells
    // the user enough in each case.
    const struct {
        QString field;
        ValueKind kind;
        QLocale locale;
        const char* message;
    } cases[] = {
        {"Slaveaddr", ValueKind::StationAddress, kC, "站地址必须是 0 到 255 之间的整数"},
        {"fhGPRSaddr", ValueKind::NewStationAddress, kC, "新站地址必须是 0 到 65535 之间的整数"},
        {"just1", ValueKind::OffsetTenths, kC, "CH1偏移值必须是 -3276.8 到 3276.7 之间的数"},
        {"just2", ValueKind::OffsetTenths, kGerman, "CH2偏移值必须是 -3276,8 到 3276,7 之间的数"},
        {"Array_type_CH1", ValueKind::BValue, kC, "CH1传感器B值必须是 -32768 到 65535 之间的数"},
        {"Array_type_CH2", ValueKind::BValue, kC, "CH2传感器B值必须是 -32768 到 65535 之间的数"},
    };
    for (const auto& c : cases)
        for (const Kind kind : {Kind::NotANumber, Kind::NotWhole, Kind::OutOfRange})
            EXPECT_EQ(describe(InputError{c.field, c.kind, kind}, c.locale), QString::fromUtf8(c.message));
}
