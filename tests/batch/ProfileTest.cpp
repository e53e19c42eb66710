// What a profile file may hold, for apply and batch alike.
#include "device/Profile.h"
#include "device/DuplicateKey.h"

#include "batch/BatchProfile.h"

#include <gtest/gtest.h>

namespace {

TEST(DuplicateKey, TheFirstKeyAnObjectRepeats)
{
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {R"({"parameters": {"b1": 3950, "b2": 3950}})", std::nullopt},
        {R"({"parameters": {"b1": 3950, "b1": 4000}})", QStringLiteral("parameters.b1")},
        {R"({"name": "a", "parameters": {}, "name": "b"})", QStringLiteral("name")},
        {R"({"check": {"ch1": {"band": 1, "band": 2}}})", QStringLiteral("check.ch1.band")},
        // The same key in two objects, in an array, or as a value is no repeat.
        {R"({"a": {"x": 1}, "b": {"x": 1}, "c": [{"x": 1}, {"x": 2}], "d": "x", "x": 1})", std::nullopt},
        // Escapes are read as JSON reads them; a quote or a brace inside a string is text.
        {R"({"b1": 1, "b\u0031": 2})", QStringLiteral("b1")},
        {R"({"a\"}": 1, "a": {"{": "}"}, "b": 2})", std::nullopt},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(firstDuplicateKey(QByteArray(json)), expected) << json;
}

// apply and batch read a profile the same way: a file one takes, the other takes.
TEST(ProfileRead, RefusesWhatApplyAndBatchMustNotGuess)
{
    struct Case {
        const char* json;
        const char* error; // part of the first fault; empty: taken
    };
    const Case cases[] = {
        {R"({"tool": "kt70ctl 1.0", "id": 23100, "parameters": {"b1": 3950}})", ""},
        {R"({"parameters": {"b1": 3950, "b1": 4000}})", "\"parameters.b1\" is given twice"},
        {R"({"parameters": {"b1": 3950}, "parameter": {}})", "unknown key \"parameter\""},
        {R"({"parameters": {"b1": 3950}, "tool": 7})", "\"tool\" is not text"},
        {R"({"parameters": {"b1": 3950}, "id": "5A3C"})", "\"id\" is not a module ID"},
        {R"({"parameters": {"b1": 3950}, "id": 70000})", "\"id\" is not a module ID"},
        {R"({"parameters": {"b1": true}})", "b1 in the profile is neither a number nor a word"},
        {R"({"parameters": {"address": 1.5}})", "address holds whole numbers: 1 or 2"},
        {R"({"parameters": {"offset1": 0.05}})", "offset1 holds tenths: 0.0 or 0.1"},
        {R"([{"parameters": {"b1": 3950}}])", "no \"parameters\" object"},
    };
    for (const Case& c : cases) {
        const BatchProfileResult r = BatchProfile::parse(QByteArray(c.json), QStringLiteral("p.json"));
        if (*c.error == 0) {
            EXPECT_TRUE(r.profile) << c.json << ": " << qPrintable(r.error);
            continue;
        }
        EXPECT_FALSE(r.profile) << c.json;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << c.json << ": " << qPrintable(r.error);
    }
}

// dump writes a position the list does not document as "position N"; reading it back leaves it alone
// rather than refusing the file or writing the module an undocumented rate.
TEST(ProfileRead, AnUndocumentedListPositionIsLeftAsItIs)
{
    const AssignmentsResult r =
        Profile::read(R"({"parameters": {"baud": "position 0", "parity": "position 2", "b1": 3950}})");
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(r.leftAlone, QStringList{QStringLiteral("baud: position 0")});
    EXPECT_EQ(r.assignments, (QList<Assignment>{{QStringLiteral("b1"), QStringLiteral("3950")},
                                                {QStringLiteral("parity"), QStringLiteral("position 2")}}));
    const BatchProfileResult p = BatchProfile::parse(
        R"({"parameters": {"baud": "position 0", "parity": "position 2"}})", QStringLiteral("p.json"));
    ASSERT_TRUE(p.profile) << qPrintable(p.error);
    ASSERT_EQ(p.profile->plan.writes.size(), 1);
    EXPECT_EQ(p.profile->plan.writes[0].param, Param::Parity);
    EXPECT_EQ(p.profile->plan.writes[0].raw, 2);
}

} // namespace
