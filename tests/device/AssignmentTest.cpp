/*
 * Checks the two sources of parameter assignments, PARAM=VALUE words and JSON profiles. Both end
 * in the same result type, a list of name and value strings or an error text, and the refusals are
 * matched by a fragment of that text.
 */
#include "device/Assignment.h"
#include "device/Profile.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(Assignments, SplitAtTheFirstEqualsSign)
{
    // Names are lowercased and blanks around the sign dropped, so "B2 = 3950" gives b2. Later
    // signs belong to the value: x=a=b gives a=b.
    const AssignmentsResult r = parseAssignments(
        {QStringLiteral("offset1=-1.5"), QStringLiteral("B2 = 3950"), QStringLiteral("x=a=b")});
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(r.assignments, (QList<Assignment>{{"offset1", "-1.5"}, {"b2", "3950"}, {"x", "a=b"}}));
}

TEST(Assignments, RefusedWordsAreNamed)
{
    // An empty list is an error too, and b1 and B1 collide because names are compared after
    // lowercasing.
    const std::pair<QStringList, const char*> cases[] = {
        {{}, "nothing to write"},
        {{QStringLiteral("offset1")}, "\"offset1\" is not PARAM=VALUE"},
        {{QStringLiteral("=5")}, "\"=5\""},
        {{QStringLiteral("b1=")}, "\"b1=\""},
        {{QStringLiteral("b1=3900"), QStringLiteral("B1=4000")}, "b1 is given twice"},
    };
    for (const auto& [words, message] : cases) {
        const AssignmentsResult r = parseAssignments(words);
        EXPECT_FALSE(r.ok()) << message;
        EXPECT_TRUE(r.error.contains(QLatin1String(message))) << qPrintable(r.error);
    }
}

TEST(Profiles, WhatDumpWritesApplyReadsBack)
{
    const QByteArray json = Profile::write({{QStringLiteral("offset1"), 0.5},
                                            {QStringLiteral("b1"), 3950},
                                            {QStringLiteral("offset2"), -1.2},
                                            {QStringLiteral("parity"), QStringLiteral("even")}},
                                           0x5A3C);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root.value(QStringLiteral("id")).toInt(), 0x5A3C);
    EXPECT_TRUE(root.value(QStringLiteral("tool")).toString().startsWith(QLatin1String("kt70ctl ")));
    const AssignmentsResult back = Profile::read(json);
    ASSERT_TRUE(back.ok()) << qPrintable(back.error);
    // QJsonObject keeps its keys sorted, so b1 comes back before offset1 although it was written
    // second. Numbers return as text.
    EXPECT_EQ(
        back.assignments,
        (QList<Assignment>{{"b1", "3950"}, {"offset1", "0.5"}, {"offset2", "-1.2"}, {"parity", "even"}}));
}

TEST(Profiles, BrokenFilesAreRefusedWithAReason)
{
    // An empty parameters object is refused like a missing one, and an array or null value is
    // reported under its parameter's name.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"parameters\": {\"b1\": 3950", "not JSON"},
        {"[1, 2]", "no \"parameters\""},
        {"{\"parameters\": {}}", "no \"parameters\""},
        {"{\"parameters\": {\"b1\": [3950]}}", "b1 in the profile"},
        {"{\"parameters\": {\"b1\": null}}", "b1 in the profile"},
    };
    for (const auto& [json, message] : cases) {
        const AssignmentsResult r = Profile::read(json);
        EXPECT_FALSE(r.ok()) << json;
        EXPECT_TRUE(r.error.contains(QLatin1String(message))) << qPrintable(r.error);
    }
}

} // namespace
