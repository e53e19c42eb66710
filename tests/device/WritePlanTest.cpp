#include "device/WritePlan.h"

#include "device/LineChange.h"
#include "device/RegisterMap.h"

#include <gtest/gtest.h>

namespace {

QVector<Param> order(const WritePlan& plan)
{
    QVector<Param> params;
    for (const PlannedWrite& w : plan.writes)
        params << w.param;
    return params;
}

TEST(WritePlanFrom, ValuesBecomeWordsAndLineSettingsComeLast)
{
    const WritePlan plan = WritePlan::from({{"baud", "19200"},
                                            {"address", "7"},
                                            {"offset2", "-1.5"},
                                            {"parity", "even"},
                                            {"b1", "3950"},
                                            {"offset1", "0.2"}});
    ASSERT_TRUE(plan.ok()) << qPrintable(describe(*plan.error));
    EXPECT_EQ(order(plan), (QVector<Param>{Param::Offset1, Param::Offset2, Param::B1, Param::Address,
                                           Param::Parity, Param::Baud}));
    EXPECT_EQ(plan.writes[0].raw, 2);            // tenths
    EXPECT_EQ(plan.writes[1].raw, quint16(-15)); // signed tenths
    EXPECT_EQ(plan.writes[2].raw, 3950);
    EXPECT_EQ(plan.writes[3].raw, 7);
    EXPECT_EQ(plan.writes[4].raw, 2); // position of "even"
    EXPECT_EQ(plan.writes[5].raw, 6); // position of 19200
    EXPECT_DOUBLE_EQ(plan.writes[5].value, 19200);
}

TEST(WritePlanFrom, OneBadValueRefusesTheWholePlan)
{
    struct Case {
        QList<Assignment> assignments;
        Outcome::Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {{{"offset1", "1"}, {"offset2", "13"}}, Outcome::Kind::BadValue, "offset2"},
        {{{"offset1", "1"}, {"address", "248"}}, Outcome::Kind::BadValue, "address"},
        {{{"baud", "43001"}}, Outcome::Kind::BadValue, "baud"},
        {{{"parity", "mark"}}, Outcome::Kind::BadValue, "parity"},
        {{{"offset1", "warm"}}, Outcome::Kind::BadValue, "offset1"},
        {{{"offset1", "1"}, {"address", "1.5"}},
         Outcome::Kind::BadValue,
         "address holds whole numbers: 1 or 2"},
        {{{"offset1", "0.25"}}, Outcome::Kind::BadValue, "offset1 holds tenths: 0.2 or 0.3"},
        {{{"ch1", "25"}}, Outcome::Kind::ReadOnly, "ch1"},
        {{{"offset1", "1"}, {"offset3", "1"}}, Outcome::Kind::UnknownParameter, "offset3"},
    };
    for (const Case& c : cases) {
        const WritePlan plan = WritePlan::from(c.assignments);
        ASSERT_FALSE(plan.ok()) << c.text;
        EXPECT_TRUE(plan.writes.isEmpty()) << c.text;
        EXPECT_EQ(plan.error->kind, c.kind) << c.text;
        EXPECT_TRUE(describe(*plan.error).contains(QLatin1String(c.text)))
            << qPrintable(describe(*plan.error));
    }
}

// Where kt70ctl's write and apply and a production batch find the module after each write: one table
// for both, so a station, rate, parity or stop-bit position means the same line to each of them.
TEST(SettingsAfterWrite, EachLineChangingWriteMovesItsOwnSetting)
{
    using P = PortSettings::Parity;
    using S = PortSettings::StopBits;
    const PortSettings before{QStringLiteral("COM3"), 9600, P::None, S::One, 1};
    struct Case {
        Param param;
        quint16 raw;
        PortSettings after;
    };
    const Case cases[] = {
        {Param::Address, 7, {QStringLiteral("COM3"), 9600, P::None, S::One, 7}},
        {Param::Address, 247, {QStringLiteral("COM3"), 9600, P::None, S::One, 247}},
        {Param::Baud, 6, {QStringLiteral("COM3"), 19200, P::None, S::One, 1}},
        {Param::Baud, 1, {QStringLiteral("COM3"), 600, P::None, S::One, 1}},
        {Param::Baud, 11, {QStringLiteral("COM3"), 115200, P::None, S::One, 1}},
        // The register's positions: 0 none, 1 odd, 2 even.
        {Param::Parity, 0, {QStringLiteral("COM3"), 9600, P::None, S::One, 1}},
        {Param::Parity, 1, {QStringLiteral("COM3"), 9600, P::Odd, S::One, 1}},
        {Param::Parity, 2, {QStringLiteral("COM3"), 9600, P::Even, S::One, 1}},
        // Positions 1 / 1.5 / 2 stop bits; a PC port reaches a module at 1.5 with 2.
        {Param::Stop, 0, {QStringLiteral("COM3"), 9600, P::None, S::One, 1}},
        {Param::Stop, 1, {QStringLiteral("COM3"), 9600, P::None, S::Two, 1}},
        {Param::Stop, 2, {QStringLiteral("COM3"), 9600, P::None, S::Two, 1}},
        // Positions the module documents no line for leave the line where it was.
        {Param::Baud, 0, before},
        {Param::Baud, 12, before},
        {Param::Parity, 3, before},
        {Param::Stop, 7, before},
        // Parameters that do not change the line.
        {Param::B1, 3950, before},
        {Param::Offset1, 5, before},
    };
    for (const Case& c : cases) {
        const PortSettings after = settingsAfterWrite(before, c.param, c.raw);
        EXPECT_EQ(after, c.after) << info(c.param).name << " " << c.raw << ": " << qPrintable(after.text())
                                  << " station " << int(after.station);
    }
}

// A plan's writes, followed one after another, land where the last of each setting says: the line a
// batch expects its module on once the plan is in.
TEST(SettingsAfterWrite, APlanEndsOnTheLineItsWritesName)
{
    const WritePlan plan = WritePlan::from(
        {{"parity", "odd"}, {"baud", "38400"}, {"address", "12"}, {"stop", "2"}, {"b1", "3950"}});
    ASSERT_TRUE(plan.ok()) << qPrintable(describe(*plan.error));
    PortSettings s{QStringLiteral("/dev/ttyUSB0"), 9600, PortSettings::Parity::Even,
                   PortSettings::StopBits::One, 1};
    for (const PlannedWrite& w : plan.writes)
        s = settingsAfterWrite(s, w.param, w.raw);
    EXPECT_EQ(s, (PortSettings{QStringLiteral("/dev/ttyUSB0"), 38400, PortSettings::Parity::Odd,
                               PortSettings::StopBits::Two, 12}));
}

} // namespace
