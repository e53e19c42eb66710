// The batch as CSV: one row a unit under a header of the same width, fields quoted where they must be.
#include "batch/UnitCsv.h"
#include "batch/BatchSummary.h"

#include <gtest/gtest.h>

namespace {

// Splits one CSV record, honouring quotes (RFC 4180).
QStringList fields(const QString& line)
{
    // Starting with one empty field keeps out.last() valid from the first character on. An empty
    // line gives one empty field, and a trailing comma gives an empty last field.
    QStringList out{QString()};
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A doubled quote inside a quoted field stands for one quote, so "a ""b""" reads as a "b".
        // This branch has to come before the plain quote branch, which would toggle twice and lose
        // the character; ++i skips the second quote.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            out.last() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out << QString();
        } else {
            out.last() += c;
        }
    }
    return out;
}

// A failing unit stops at Wait but still carries values and a check, so one failed row can
// exercise those columns too. B1 has no written value and Ch1 has no check, which leaves cells
// that must come out empty.
UnitRecord unit(bool pass, const QString& reason)
{
    UnitRecord u;
    u.rowId = 4;
    u.time = QDateTime(QDate(2026, 12, 31), QTime(9, 0), Qt::UTC);
    u.moduleId = 0x00AB;
    u.pass = pass;
    u.failedStep = pass ? BatchStep::Done : BatchStep::Wait;
    u.reason = reason;
    u.values = {{Param::Offset1, -0.5, 0.5, 0.5}, {Param::B1, 3950, std::nullopt, 3950}};
    u.checks = {{Param::Ch2, 25, 0.5, 25.4, true}};
    return u;
}

TEST(UnitCsv, RowsMatchTheHeaderAndKeepCommasAndQuotesInsideFields)
{
    const QString reason = QStringLiteral("no module answered at COM3 at 9600 8N1, station 1 (\"id\")");
    // Splitting at line feeds works because no field here holds a line break; the reason has only
    // a comma and quotes to escape.
    const QList<QByteArray> lines = UnitCsv::write({unit(false, reason), unit(true, QString())}).split('\n');
    ASSERT_EQ(lines.size(), 4); // header, two rows, the empty rest after the last CR LF
    EXPECT_TRUE(lines[0].endsWith('\r'));
    // chopped(1) takes off the CR that the split leaves, which would otherwise stick to the last
    // column's name or value.
    const QStringList header = fields(QString::fromUtf8(lines[0]).chopped(1));
    const QStringList failed = fields(QString::fromUtf8(lines[1]).chopped(1));
    const QStringList passed = fields(QString::fromUtf8(lines[2]).chopped(1));
    ASSERT_EQ(failed.size(), header.size());
    ASSERT_EQ(passed.size(), header.size());
    // Looks a cell up by column name, so the order of columns is free to change. The name must be
    // in the header, since indexOf gives -1 otherwise; the width checks above make a found index
    // valid in both rows.
    auto at = [&](const QStringList& row, const char* column) {
        return row[header.indexOf(QLatin1String(column))];
    };
    EXPECT_EQ(at(failed, "reason"), reason);
    EXPECT_EQ(at(failed, "verdict"), QStringLiteral("FAIL"));
    EXPECT_EQ(at(failed, "failed_step"), QStringLiteral("wait"));
    // Done is no failure, so a passing unit leaves this cell empty.
    EXPECT_EQ(at(passed, "failed_step"), QString());
    EXPECT_EQ(at(failed, "module_id"), QStringLiteral("0x00AB"));
    EXPECT_EQ(at(failed, "time"), QStringLiteral("2026-12-31T09:00:00Z"));
    EXPECT_EQ(at(failed, "offset1_before"), QStringLiteral("-0.5"));
    EXPECT_EQ(at(failed, "offset1_written"), QStringLiteral("0.5"));
    EXPECT_EQ(at(failed, "b1_written"), QString());
    EXPECT_EQ(at(failed, "b1_read_back"), QStringLiteral("3950"));
    EXPECT_EQ(at(failed, "ch2_check"), QStringLiteral("25.4"));
    EXPECT_EQ(at(failed, "ch2_check_result"), QStringLiteral("pass"));
    EXPECT_EQ(at(failed, "ch1_check_result"), QString());
}

TEST(BatchSummary, CountsYieldAndFailuresInOrder)
{
    // A duplicate still counts as a unit and by its verdict: two passes out of four give 50 %, and
    // dup is one of those passes.
    UnitRecord dup = unit(true, QString());
    dup.duplicate = true;
    const BatchSummary s = BatchSummary::of(
        {unit(false, QStringLiteral("a")), dup, unit(true, QString()), unit(false, QStringLiteral("b"))});
    EXPECT_EQ(s.units, 4);
    EXPECT_EQ(s.passed, 2);
    EXPECT_EQ(s.failed, 2);
    EXPECT_EQ(s.duplicates, 1);
    EXPECT_DOUBLE_EQ(s.yieldPercent(), 50.0);
    ASSERT_EQ(s.failures.size(), 2);
    EXPECT_EQ(s.failures[1].reason, QStringLiteral("b"));
    // An empty batch yields 0, not the NaN of 0 / 0.
    EXPECT_DOUBLE_EQ(BatchSummary::of({}).yieldPercent(), 0.0);
}

} // namespace
