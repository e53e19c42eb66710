// The panels' list items that come from the module's own lists.
#include "protocol/panels/PanelTable.h"
#include "device/RegisterMap.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace {

const PanelRow* find(const char* name)
{
    // The pointer returned from here is used after the local table is gone, so it relies on
    // panelTable giving a view of rows that outlive the call.
    const auto table = panelTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const PanelRow& c) { return std::strcmp(c.name, name) == 0; });
    return it == table.end() ? nullptr : &*it;
}

TEST(PanelTableTest, ModuleBaudListShowsEveryPositionOfTheModulesList)
{
    const PanelRow* bt = find("bt");
    ASSERT_NE(bt, nullptr);
    const QString items = QString::fromUtf8(bt->items);
    EXPECT_EQ(items, QStringLiteral("不支持|600|1200|2400|4800|9600|19200|38400|43000|56000|57600|115200"));
    EXPECT_EQ(items.split(QLatin1Char('|')).size(), kBaudListEntries);
    // Counting from 0, the forbidden position holds 43000, the ninth item.
    EXPECT_EQ(items.split(QLatin1Char('|')).at(kBaudListForbidden), QStringLiteral("43000"));
}

// The items are a translated text, so they are written out; they must still be the module's positions.
TEST(PanelTableTest, ModuleBaudItemsAreTheRegisterMapsPositions)
{
    const PanelRow* bt = find("bt");
    ASSERT_NE(bt, nullptr);
    const QStringList items = QString::fromUtf8(bt->items).split(QLatin1Char('|'));
    // Equal sizes are required before the loop, which indexes both lists with the same i.
    ASSERT_EQ(std::size_t(items.size()), kModuleBaudPositions.size());
    EXPECT_EQ(kModuleBaudPositions[0].value, 0) << "position 0 stands for no rate";
    // Starts at 1 because item 0 is words, not a number; its value 0 is checked above.
    for (std::size_t i = 1; i < kModuleBaudPositions.size(); ++i)
        EXPECT_EQ(items[qsizetype(i)], QString::number(int(kModuleBaudPositions[i].value)))
            << "position " << i;
    // Position and rate are separate constants, so both pairs are tied together here: the
    // forbidden entry must be the rate the PC cannot use, and its replacement 9600.
    EXPECT_EQ(qint32(kModuleBaudPositions[kBaudListForbidden].value), kUnsupportedPcRate);
    EXPECT_EQ(qint32(kModuleBaudPositions[kBaudListReplacement].value), 9600);
}

} // namespace
