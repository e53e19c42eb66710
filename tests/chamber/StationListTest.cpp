// Station lists as typed in the window and on kt70ctl's command line.
#include "chamber/StationList.h"

#include <gtest/gtest.h>

namespace {

TEST(StationList, ReadsListsAndRangesAndRefusesTheRest)
{
    const struct {
        const char* text;
        std::optional<QVector<int>> stations;
    } rows[] = {
        {"1,2,5-8", QVector<int>{1, 2, 5, 6, 7, 8}},
        {"3, 1-2", QVector<int>{1, 2, 3}}, // sorted, blanks allowed
        {"4-6,5", QVector<int>{4, 5, 6}},  // each once
        {"247", QVector<int>{247}},
        {"0", std::nullopt},
        {"248", std::nullopt},
        {"5-3", std::nullopt},
        {"1,,2", std::nullopt},
        {"1-2-3", std::nullopt},
        {"a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parseStationList(QString::fromUtf8(row.text)), row.stations) << row.text;
}

} // namespace
