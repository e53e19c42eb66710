/*
 * Checks the baud table both ways, from row to text and code and from rate to code.
 */
#include "serial/Global.h"

#include <gtest/gtest.h>

TEST(GlobalBaudTable, RowsRunFrom50To921600WithCodeEqualToRow)
{
    // The second call must leave the rows as they were.
    Global::InitTables();
    Global::InitTables();
    EXPECT_EQ(Global::BaudStr(0), "50");
    EXPECT_EQ(Global::BaudStr(12), "9600");
    EXPECT_EQ(Global::BaudStr(19), "921600");
    for (int i = 0; i < Global::kBaudEntries; ++i)
        EXPECT_EQ(Global::BaudCode(i), i);
}

TEST(GlobalBaudTable, GetBaudCode)
{
    // A rate without a row, such as 43000 or 0, gives -1.
    const std::pair<int, int> cases[] = {{50, 0},      {300, 5},    {9600, 12},  {57600, 15}, {115200, 16},
                                         {921600, 19}, {43000, -1}, {56000, -1}, {0, -1},     {-9600, -1}};
    for (const auto& [baud, code] : cases)
        EXPECT_EQ(Global::GetBaudCode(baud), code) << baud;
}
