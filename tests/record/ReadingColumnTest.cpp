#include "record/ReadingColumn.h"

#include "device/RegisterMap.h"

#include <gtest/gtest.h>

namespace {

using Reading = ReadingColumn::Reading;

// A column's name is its register's name in the map, and stored records carry these names: they stay
// as they are. The module temperature has one register, in tenths, whatever step is asked for.
TEST(ReadingColumn, EachColumnIsARegisterOfTheMap)
{
    const struct {
        ReadingColumn column;
        Param param;
        const char* name;
        int decimals;
    } cases[] = {
        {{Reading::Ch1, Resolution::Tenths}, Param::Ch1, "ch1", 1},
        {{Reading::Ch1, Resolution::Hundredths}, Param::Ch1Fine, "ch1-fine", 2},
        {{Reading::Ch2, Resolution::Tenths}, Param::Ch2, "ch2", 1},
        {{Reading::Ch2, Resolution::Hundredths}, Param::Ch2Fine, "ch2-fine", 2},
        {{Reading::ModuleTemperature, Resolution::Tenths}, Param::ModuleTemp, "module-temp", 1},
        {{Reading::ModuleTemperature, Resolution::Hundredths}, Param::ModuleTemp, "module-temp", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.column.param(), c.param) << c.name;
        EXPECT_EQ(c.column.name(), QLatin1String(c.name));
        EXPECT_EQ(c.column.decimals(), c.decimals) << c.name;
        const std::optional<ReadingColumn> back = ReadingColumn::fromName(QString::fromLatin1(c.name));
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->param(), c.param) << c.name;
    }
}

// Only the map's temperature registers are columns, by their exact names: a record's header is read
// as written.
TEST(ReadingColumn, OtherNamesAreNoColumn)
{
    for (const ParamInfo& row : allParams()) {
        const bool temperature = row.quantity == Quantity::Temperature ||
                                 row.quantity == Quantity::FineTemperature ||
                                 row.quantity == Quantity::ModuleTemperature;
        EXPECT_EQ(ReadingColumn::fromName(QString::fromLatin1(row.name)).has_value(), temperature)
            << row.name;
    }
    for (const char* name : {"CH1", " ch1", "ch1 ", "ch0", "", "ch1-fine2"})
        EXPECT_FALSE(ReadingColumn::fromName(QString::fromLatin1(name))) << '"' << name << '"';
}

} // namespace
