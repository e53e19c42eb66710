#include "device/RegisterMap.h"
#include "device/PortSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

TEST(RegisterMapTable, NamesAreUniqueAndFindTheirRow)
{
    std::set<std::string> names;
    for (const ParamInfo& p : allParams()) {
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        EXPECT_EQ(findParam(QString::fromLatin1(p.name)), p.param) << p.name;
        EXPECT_EQ(paramAtRegister(p.reg), p.param) << p.name;
        EXPECT_EQ(&info(p.param), &p) << p.name;
    }
    EXPECT_EQ(findParam(QStringLiteral(" CH1-Fine ")), Param::Ch1Fine);
    EXPECT_EQ(findParam(QStringLiteral("ch3")), std::nullopt);
    EXPECT_EQ(paramAtRegister(0x0002), std::nullopt);
}

TEST(RegisterMapTable, RegistersAreTheModulesNumbers)
{
    const std::pair<Param, quint16> expected[] = {
        {Param::Address, 0x0001},    {Param::Baud, 0x0003},    {Param::Stop, 0x0008}, {Param::Parity, 0x0009},
        {Param::ModuleTemp, 0x0020}, {Param::Id, 0x0021},      {Param::Ch1, 0x0028},  {Param::Ch2, 0x0029},
        {Param::Ch1Fine, 0x003C},    {Param::Ch2Fine, 0x003D}, {Param::Res1, 0x0050}, {Param::Res2, 0x0051},
        {Param::Offset1, 0x01F4},    {Param::Offset2, 0x01F5}, {Param::B1, 0x0258},   {Param::B2, 0x0259},
    };
    ASSERT_EQ(std::size(expected), allParams().size());
    for (const auto& [param, reg] : expected)
        EXPECT_EQ(info(param).reg, reg) << info(param).name;
    EXPECT_EQ(qint16(info(Param::Ch1).faultRaw), kFaultTemperature);
}

TEST(RegisterMapTable, OnlySettingsAreWritable)
{
    const std::set<Param> writable = {Param::Address, Param::Baud,    Param::Stop, Param::Parity,
                                      Param::Offset1, Param::Offset2, Param::B1,   Param::B2};
    for (const ParamInfo& p : allParams())
        EXPECT_EQ(p.writable, writable.count(p.param) == 1) << p.name;
}

struct EncodeCase {
    const char* name;
    Param param;
    double value;
    std::optional<quint16> raw; // nullopt: refused with kind
    Outcome::Kind refusal = Outcome::Kind::BadValue;
};

void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, ScalesRoundsAndChecksTheRange)
{
    const EncodeCase& c = GetParam();
    const Encoded e = encode(c.param, c.value);
    if (c.raw) {
        ASSERT_TRUE(e.ok()) << qPrintable(describe(*e.error));
        EXPECT_EQ(e.raw, *c.raw);
        return;
    }
    ASSERT_FALSE(e.ok()) << e.raw;
    EXPECT_EQ(e.error->kind, c.refusal);
    EXPECT_EQ(e.error->param, c.param);
}

using K = Outcome::Kind;
const double kNaN = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Table, Encode,
    ::testing::Values(EncodeCase{"OffsetLowest", Param::Offset1, -12.8, 0xFF80},
                      EncodeCase{"OffsetHighest", Param::Offset2, 12.7, 0x007F},
                      EncodeCase{"OffsetAboveRange", Param::Offset1, 12.8, std::nullopt},
                      EncodeCase{"OffsetRoundsOutOfRange", Param::Offset1, 12.75, std::nullopt},
                      EncodeCase{"OffsetRoundsIntoRange", Param::Offset1, 12.74, 0x007F},
                      EncodeCase{"OffsetHalfBelowLowestToEven", Param::Offset1, -12.85, 0xFF80},
                      EncodeCase{"OffsetHalfDownToEven", Param::Offset1, 0.25, 2},
                      EncodeCase{"OffsetHalfUpToEven", Param::Offset1, 0.35, 4},
                      EncodeCase{"OffsetFourAndAHalfTenthsToEven", Param::Offset1, 0.45, 4},
                      EncodeCase{"OffsetMinusHalfToZero", Param::Offset1, -0.05, 0},
                      EncodeCase{"OffsetMinusOne", Param::Offset1, -1.0, 0xFFF6},
                      EncodeCase{"BValueUsual", Param::B1, 3950, 0x0F6E},
                      EncodeCase{"BValueWholeWord", Param::B2, 65535, 0xFFFF},
                      EncodeCase{"BValueNegative", Param::B1, -1, std::nullopt},
                      EncodeCase{"BValueAboveWord", Param::B1, 65536, std::nullopt},
                      EncodeCase{"BValueHalfToEven", Param::B1, 3951.5, 3952},
                      EncodeCase{"AddressZero", Param::Address, 0, std::nullopt},
                      EncodeCase{"AddressHighest", Param::Address, 247, 0x00F7},
                      EncodeCase{"AddressAbove", Param::Address, 248, std::nullopt},
                      EncodeCase{"Baud9600", Param::Baud, 9600, 5},
                      EncodeCase{"Baud43000", Param::Baud, 43000, 8},
                      EncodeCase{"Baud115200", Param::Baud, 115200, 11},
                      EncodeCase{"BaudNotInModuleList", Param::Baud, 300, std::nullopt},
                      EncodeCase{"BaudUnsupportedPosition", Param::Baud, 0, std::nullopt},
                      EncodeCase{"ParityEven", Param::Parity, 2, 2},
                      EncodeCase{"StopOneAndHalf", Param::Stop, 1.5, 1},
                      EncodeCase{"StopTwo", Param::Stop, 2, 2},
                      EncodeCase{"NotANumber", Param::Offset1, kNaN, std::nullopt},
                      EncodeCase{"TemperatureReadOnly", Param::Ch1, 25, std::nullopt, K::ReadOnly},
                      EncodeCase{"IdReadOnly", Param::Id, 1, std::nullopt, K::ReadOnly}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodeText, ListTextsAndNumbers)
{
    EXPECT_EQ(encodeText(Param::Parity, QStringLiteral("EVEN")).raw, 2);
    EXPECT_EQ(encodeText(Param::Parity, QStringLiteral("odd")).raw, 1);
    EXPECT_EQ(encodeText(Param::Stop, QStringLiteral("1.5")).raw, 1);
    EXPECT_EQ(encodeText(Param::Baud, QStringLiteral(" 19200 ")).raw, 6);
    EXPECT_EQ(encodeText(Param::Offset1, QStringLiteral("-0.5")).raw, 0xFFFB);
    const Encoded refused = encodeText(Param::Offset1, QStringLiteral("12,5"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error->kind, K::BadValue);
    EXPECT_EQ(refused.error->name, QStringLiteral("12,5"));
    EXPECT_FALSE(encodeText(Param::Parity, QStringLiteral("mark")).ok());
}

// Text as kt70ctl and profiles give it is taken as it is: a value between two the register can hold is
// refused with both named, never rounded to one of them.
TEST(EncodeText, TakesOnlyValuesTheRegisterHolds)
{
    struct Case {
        Param param;
        const char* text;
        std::optional<quint16> raw;
        const char* refusal; // describe() of the refusal
    };
    const Case cases[] = {
        {Param::Address, "7", 7, ""},
        {Param::Address, "1.5", std::nullopt, "address holds whole numbers: 1 or 2, not 1.5"},
        {Param::Address, "246.9", std::nullopt, "address holds whole numbers: 246 or 247, not 246.9"},
        {Param::B1, "3950.5", std::nullopt, "b1 holds whole numbers: 3950 or 3951, not 3950.5"},
        {Param::B2, "4100.0", 4100, ""},
        {Param::Offset1, "0.05", std::nullopt, "offset1 holds tenths: 0.0 or 0.1, not 0.05"},
        {Param::Offset1, "0.55", std::nullopt, "offset1 holds tenths: 0.5 or 0.6, not 0.55"},
        {Param::Offset2, "-0.05", std::nullopt, "offset2 holds tenths: -0.1 or 0.0, not -0.05"},
        {Param::Offset1, "0.3", 3, ""}, // 2.9999999999999996 tenths in binary, still on the grid
        {Param::Offset1, "-12.8", 0xFF80, ""},
        {Param::Offset1, "12.75", std::nullopt, "offset1: 12.75 is outside -12.8 .. 12.7"},
        {Param::Parity, "1.5", std::nullopt, "parity: 1.5 is not one of none, odd, even"},
        {Param::Stop, "1.5", 1, ""},
        {Param::Baud, "position 5", 5, ""},
        {Param::Baud, "position 0", std::nullopt,
         "baud: \"position 0\" is not one of 600, 1200, 2400, "
         "4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200"},
    };
    for (const Case& c : cases) {
        const Encoded e = encodeText(c.param, QString::fromLatin1(c.text));
        if (c.raw) {
            ASSERT_TRUE(e.ok()) << c.text << ": " << qPrintable(describe(*e.error));
            EXPECT_EQ(e.raw, *c.raw) << c.text;
            continue;
        }
        ASSERT_FALSE(e.ok()) << c.text << " became " << e.raw;
        EXPECT_EQ(e.error->kind, K::BadValue) << c.text;
        EXPECT_EQ(describe(*e.error), QString::fromUtf8(c.refusal)) << c.text;
    }
    // The window's path rounds as before.
    EXPECT_EQ(encode(Param::Offset1, 0.05).raw, 0);
    EXPECT_EQ(encode(Param::Address, 1.5).raw, 2);
}

struct DecodeCase {
    const char* name;
    Param param;
    quint16 raw;
    double value;
    bool fault;
    const char* text;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ValueFaultAndText)
{
    const DecodeCase& c = GetParam();
    const double v = valueOf(c.param, c.raw);
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(v)) << v;
    } else {
        EXPECT_DOUBLE_EQ(v, c.value);
    }
    EXPECT_EQ(isFault(c.param, c.raw), c.fault);
    EXPECT_EQ(plainText(c.param, c.raw), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Decode,
    ::testing::Values(DecodeCase{"Tenths", Param::Ch1, 0x00FD, 25.3, false, "25.3"},
                      DecodeCase{"NegativeTenths", Param::Ch2, 0xFFF6, -1.0, false, "-1.0"},
                      DecodeCase{"SensorFault", Param::Ch1, 0xF800, -204.8, true, "fault"},
                      DecodeCase{"Hundredths", Param::Ch1Fine, 2530, 25.3, false, "25.30"},
                      DecodeCase{"FineFault", Param::Ch2Fine, 0xF800, -20.48, true, "fault"},
                      DecodeCase{"Ohms", Param::Res1, 10000, 10000, false, "10000"},
                      DecodeCase{"OpenSensorOhms", Param::Res2, 0xFFFF, 65535, true, "fault"},
                      DecodeCase{"BValueUnsigned", Param::B1, 0xFFFF, 65535, false, "65535"},
                      DecodeCase{"OffsetSigned", Param::Offset1, 0xFF80, -12.8, false, "-12.8"},
                      DecodeCase{"HardwareId", Param::Id, 0x5A3C, 0x5A3C, false, "0x5A3C"},
                      DecodeCase{"BaudPosition", Param::Baud, 5, 9600, false, "9600"},
                      DecodeCase{"BaudOutsideList", Param::Baud, 12, kNaN, false, "position 12"},
                      DecodeCase{"Parity", Param::Parity, 1, 1, false, "odd"},
                      DecodeCase{"Stop", Param::Stop, 1, 1.5, false, "1.5"}),
    [](const auto& info) { return std::string(info.param.name); });

QVector<quint16> firstRegisters(const QVector<RegisterRun>& runs)
{
    QVector<quint16> firsts;
    for (const RegisterRun& r : runs)
        firsts.append(r.first);
    return firsts;
}

TEST(ContiguousRuns, AdjacentRegistersShareARequest)
{
    const auto runs = contiguousRuns({Param::Offset1, Param::Ch2, Param::Ch1, Param::Ch1, Param::B2});
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].first, 0x0028);
    EXPECT_EQ(runs[0].params, (QVector<Param>{Param::Ch1, Param::Ch2}));
    EXPECT_EQ(runs[1].params, QVector<Param>{Param::Offset1});
    EXPECT_EQ(runs[2].first, 0x0259);
}

TEST(ContiguousRuns, GapsAndTheCountLimitSplit)
{
    QVector<Param> all;
    for (const ParamInfo& p : allParams())
        all.append(p.param);
    // address 01 and baud 03 are not adjacent; stop 08 and parity 09 are.
    EXPECT_EQ(firstRegisters(contiguousRuns(all)),
              (QVector<quint16>{0x0001, 0x0003, 0x0008, 0x0020, 0x0028, 0x003C, 0x0050, 0x01F4, 0x0258}));
    EXPECT_EQ(contiguousRuns({Param::Ch1, Param::Ch2}, 1).size(), 2);
    EXPECT_TRUE(contiguousRuns({}).isEmpty());
}

TEST(ListsOfRates, PcRatesAndModulePositions)
{
    EXPECT_EQ(kPcBaudRates.front(), 300);
    EXPECT_EQ(kPcBaudRates.back(), 115200);
    // Every rate the module can be set to is one the PC side can follow, so detection can find it.
    for (std::size_t i = 1; i < kModuleBaudPositions.size(); ++i) {
        const int rate = int(kModuleBaudPositions[i].value);
        EXPECT_NE(std::find(kPcBaudRates.begin(), kPcBaudRates.end(), rate), kPcBaudRates.end()) << rate;
    }
}

struct WireCase {
    const char* name;
    PortSettings::Parity parity;
    PortSettings::StopBits stop;
    int baud;
    int bits;
    qint64 eightBytesUs;
};

void PrintTo(const WireCase& c, std::ostream* os)
{
    *os << c.name;
}

class WireTime : public ::testing::TestWithParam<WireCase> {};

TEST_P(WireTime, CharacterLengthAndTime)
{
    const WireCase& c = GetParam();
    PortSettings s;
    s.baud = c.baud;
    s.parity = c.parity;
    s.stopBits = c.stop;
    EXPECT_EQ(s.characterBits(), c.bits);
    EXPECT_EQ(s.wireTime(8).count(), c.eightBytesUs);
}

using P = PortSettings::Parity;
using S = PortSettings::StopBits;
INSTANTIATE_TEST_SUITE_P(Table, WireTime,
                         ::testing::Values(WireCase{"Rate9600_8N1", P::None, S::One, 9600, 10, 8334},
                                           WireCase{"Rate9600_8E1", P::Even, S::One, 9600, 11, 9167},
                                           WireCase{"Rate9600_8N2", P::None, S::Two, 9600, 11, 9167},
                                           WireCase{"Rate19200_8O2", P::Odd, S::Two, 19200, 12, 5000},
                                           WireCase{"Rate115200_8N1", P::None, S::One, 115200, 10, 695}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PortSettingsText, WordsAndSummary)
{
    EXPECT_EQ(PortSettings::parityFromText(QStringLiteral(" Even ")), PortSettings::Parity::Even);
    EXPECT_EQ(PortSettings::parityFromText(QStringLiteral("o")), PortSettings::Parity::Odd);
    EXPECT_EQ(PortSettings::parityFromText(QStringLiteral("none")), PortSettings::Parity::None);
    EXPECT_EQ(PortSettings::parityFromText(QStringLiteral("mark")), std::nullopt);
    EXPECT_EQ(PortSettings::stopBitsFromText(QStringLiteral("2")), PortSettings::StopBits::Two);
    EXPECT_EQ(PortSettings::stopBitsFromText(QStringLiteral("1.5")), std::nullopt);
    PortSettings s;
    s.baud = 19200;
    s.parity = PortSettings::Parity::Even;
    s.stopBits = PortSettings::StopBits::Two;
    EXPECT_EQ(s.text(), QStringLiteral("19200 8E2"));
}

// The simulator's sensor maths rounds this way too, so that the simulator and the tools agree on every half.
TEST(RegisterMapRounding, HalvesGoToEvenAfterBinaryNoiseIsDropped)
{
    const struct {
        double value;
        qint64 rounded;
    } cases[] = {
        {252.5, 252},      {253.5, 254}, {-2.5, -2},           {-3.5, -4},
        {2.4999, 2},       {2.5001, 3},  {25.35 * 10, 254},    {0.45 * 10, 4},
        {1.15 * 100, 115}, {-0.5, 0},    {2530.0000001, 2530}, {-2048.0, -2048},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundScaled(c.value, 0), c.rounded) << c.value;
}

} // namespace

// The one form the windows and kt70ctl's tables give a module ID: both the number and the label's hex,
// four digits even for a small ID, upper case.
TEST(ModuleIdShown, DecimalAndFourDigitHexTogether)
{
    const struct Row {
        quint16 id;
        const char* text;
    } rows[] = {
        {0, "0 (0x0000)"}, {0x00AB, "171 (0x00AB)"}, {0xBEEF, "48879 (0xBEEF)"}, {0xFFFF, "65535 (0xFFFF)"}};
    for (const Row& r : rows)
        EXPECT_EQ(moduleIdShown(r.id), QString::fromUtf8(r.text));
}
