#include "device/Outcome.h"
#include "device/ModbusException.h"
#include "device/RegisterMap.h"

#include <gtest/gtest.h>

namespace {

using K = Outcome::Kind;

Outcome make(K kind, std::function<void(Outcome&)> fill = {})
{
    Outcome o = Outcome::of(kind);
    if (fill)
        fill(o);
    return o;
}

struct DescribeCase {
    const char* name;
    Outcome outcome;
    const char* text;
};

void PrintTo(const DescribeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Describe : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(Describe, OneLineOfText)
{
    EXPECT_EQ(describe(GetParam().outcome), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Describe,
    ::testing::Values(
        DescribeCase{"Ok", Outcome::of(K::Ok), "ok"},
        DescribeCase{"NoReply", Outcome::of(K::NoReply), "no reply"},
        DescribeCase{"ExceptionWithMeaning", make(K::Exception, [](Outcome& o) { o.exceptionCode = 2; }),
                     "exception 02 (illegal data address)"},
        DescribeCase{"ExceptionGateway", make(K::Exception, [](Outcome& o) { o.exceptionCode = 0x0B; }),
                     "exception 0B (gateway target device failed to respond)"},
        DescribeCase{"ExceptionUnknownCode", make(K::Exception, [](Outcome& o) { o.exceptionCode = 0x20; }),
                     "exception 20"},
        DescribeCase{"EchoStation",
                     make(K::EchoMismatch, [](Outcome& o) { o.echo = Outcome::Echo::Station; }),
                     "reply does not match the request (station)"},
        DescribeCase{"OffsetOutOfRange",
                     make(K::BadValue,
                          [](Outcome& o) {
                              o.param = Param::Offset1;
                              o.value = 13;
                              o.min = -12.8;
                              o.max = 12.7;
                          }),
                     "offset1: 13 is outside -12.8 .. 12.7"},
        DescribeCase{"BaudNotInList", encode(Param::Baud, 300).error.value_or(Outcome{}),
                     "baud: 300 is not one of 600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, "
                     "57600, 115200"},
        DescribeCase{"TextNotANumber", encodeText(Param::B1, QStringLiteral("abc")).error.value_or(Outcome{}),
                     "b1: \"abc\" is not a number in 0 .. 65535"},
        DescribeCase{"ReadBack",
                     make(K::ReadBackDiffers,
                          [](Outcome& o) {
                              o.param = Param::B1;
                              o.value = 4000;
                              o.readBack = 3950;
                          }),
                     "b1: wrote 4000 but read back 3950"},
        DescribeCase{"UnknownName",
                     make(K::UnknownParameter, [](Outcome& o) { o.name = QStringLiteral("ch9"); }),
                     "unknown parameter \"ch9\""},
        DescribeCase{"SkippedNoise",
                     make(K::CheckFailed,
                          [](Outcome& o) {
                              o.param = Param::Ch1;
                              o.skippedBytes = 3;
                          }),
                     "ch1: reply failed its CRC check, 3 stray bytes skipped"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExceptionMeanings, StandardCodesOnly)
{
    for (quint8 code = 1; code <= 0x0B; ++code) {
        if (code != 0x09) { // not assigned
            EXPECT_FALSE(modbusExceptionMeaning(code).isEmpty()) << int(code);
        }
    }
    EXPECT_TRUE(modbusExceptionMeaning(0).isEmpty());
    EXPECT_TRUE(modbusExceptionMeaning(0x09).isEmpty());
    EXPECT_TRUE(modbusExceptionMeaning(0x0C).isEmpty());
    EXPECT_EQ(modbusExceptionMeaning(0x04), QStringLiteral("server device failure"));
}

TEST(DescribeAll, EveryKindHasItsOwnText)
{
    QStringList texts;
    for (int k = int(K::Ok); k <= int(K::ReadBackDiffers); ++k)
        texts << describe(Outcome::of(K(k)));
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), int(K::ReadBackDiffers) + 1);
}

} // namespace
