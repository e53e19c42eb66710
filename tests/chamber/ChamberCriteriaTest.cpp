// The chamber run's criteria file and the texts of its failures.
#include "chamber/ChamberCriteria.h"
#include "chamber/ChamberFailure.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that does not parse yields an empty object, so a typo in a test's JSON looks like a file
// with no criteria, not like an error.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(ChamberCriteria, ReadsLimitsAndLeavesOutTheOnesNotGiven)
{
    const auto c = ChamberCriteria::fromJson(json(R"({"step_error": 0.3, "max_misses": 2})"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->stepError, 0.3);
    EXPECT_EQ(c->maxMisses, 2);
    // A limit not given stays unset instead of becoming 0, which would be a real limit.
    EXPECT_FALSE(c->maxStdDev);
    EXPECT_FALSE(c->maxFaults);
    // The round trip covers the unset limits too, since the whole optional is compared.
    EXPECT_EQ(ChamberCriteria::fromJson(c->toJson()), c);
    EXPECT_FALSE(ChamberCriteria::fromJson(json("{}"))->stepError);
}

TEST(ChamberCriteria, RefusesBadValuesWithTheKey)
{
    const struct {
        const char* text;
        const char* says;
    } rows[] = {
        {R"({"step_error": -1})", "step_error"},
        {R"({"max_misses": 1.5})", "max_misses"},
        {R"({"max_std_dev": "x"})", "max_std_dev"},
        {R"({"band": 1})", "unknown criterion \"band\""},
    };
    // Each row fails for its own reason: a negative limit, a fraction where a count is needed, a
    // text instead of a number, and an unknown key.
    for (const auto& row : rows) {
        QString error;
        EXPECT_FALSE(ChamberCriteria::fromJson(json(row.text), &error)) << row.text;
        EXPECT_TRUE(error.contains(QLatin1String(row.says))) << error.toStdString();
    }
}

TEST(ChamberFailure, TextsSayWhatWasFoundAndAllowed)
{
    ChamberFailure f;
    f.criterion = ChamberFailure::Criterion::StepError;
    f.step = 2;
    f.column = ReadingColumn{ReadingColumn::Reading::Ch1};
    f.found = 0.623;
    f.limit = 0.3;
    // Both numbers are shown with two decimals, and the error keeps its sign: 0.623 becomes +0.62.
    EXPECT_EQ(describe(f), QStringLiteral("step 2 ch1 error +0.62 °C, allowed ±0.30 °C"));
    // Step and column are still set from above, yet the text for misses must leave them out.
    f.criterion = ChamberFailure::Criterion::Misses;
    f.found = 4;
    f.limit = 3;
    EXPECT_EQ(describe(f), QStringLiteral("4 polls missed, at most 3 allowed"));
}

} // namespace
