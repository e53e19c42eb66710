/*
 * Checks that a traffic entry and its log line turn into each other without loss, and that damaged
 * lines are refused. It covers the outcome keywords, the exact text of one line, the round trip of
 * the sample entries in several zones, and a table of lines that each differ from a good one in
 * one place.
 */
#include "trafficlog/TrafficEntry.h"
#include "tests/trafficlog/LogFolder.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <set>

namespace {

const QDateTime kMorning(QDate(2026, 12, 31), QTime(8, 1, 2, 345), QTimeZone(8 * 3600));

TEST(TrafficEntry, OutcomeKeywordsAreDistinctAndReadBack)
{
    std::set<QString> seen;
    // Counts through the enum's numbers, so LogFull has to stay the last outcome; one added after
    // it would go unchecked.
    for (int i = 0; i <= int(TrafficEntry::Outcome::LogFull); ++i) {
        const auto outcome = TrafficEntry::Outcome(i);
        const QString word = outcomeKeyword(outcome);
        EXPECT_FALSE(word.isEmpty()) << i;
        EXPECT_TRUE(seen.insert(word).second) << word.toStdString();
        EXPECT_EQ(outcomeFromKeyword(word), outcome) << word.toStdString();
    }
    EXPECT_FALSE(outcomeFromKeyword(QStringLiteral("nonsense")));
}

TEST(TrafficEntry, LineHasTheDocumentedForm)
{
    TrafficEntry e = LogFolder::entryAt(kMorning, TrafficEntry::Outcome::Decoded);
    e.value = QStringLiteral("CH1 23.0 ℃");
    // An empty column keeps its tab, as after the outcome and at the end, so a column's place
    // never depends on the others.
    EXPECT_EQ(QString::fromUtf8(toLogLine(e)),
              QStringLiteral("2026-12-31T08:01:02.345+08:00\trx\tCOM3\t/dev/ttyUSB0\t9600 8N1\t1\t"
                             "01 03 02 00 E6 B8 0A\tdecoded\t\tCH1 23.0 ℃\t"));
}

TEST(TrafficEntry, EveryOutcomeReadsBackUnchangedInAnyZone)
{
    // The last offset is three and a half hours west of UTC, so the minutes of a negative offset
    // are covered too.
    for (const int offset : {8 * 3600, 0, -(3 * 3600 + 1800)}) {
        const QDateTime time(QDate(2026, 12, 31), QTime(23, 59, 59, 999), QTimeZone(offset));
        for (TrafficEntry e : LogFolder::everyOutcome()) {
            e.stamp(time);
            const QByteArray line = toLogLine(e);
            EXPECT_FALSE(line.contains('\n') || line.contains('\r')) << line.toStdString();
            // Ten tabs part eleven columns; the sample whose detail holds a tab would give one
            // more if it were written raw.
            EXPECT_EQ(line.count('\t'), 10) << line.toStdString();
            EXPECT_EQ(fromLogLine(line), e) << line.toStdString();
        }
    }
}

TEST(TrafficEntry, LinesThatAreNoEntryAreRefused)
{
    const QByteArray good = toLogLine(LogFolder::entryAt(kMorning, TrafficEntry::Outcome::Late));
    ASSERT_TRUE(fromLogLine(good));
    // The replacements rely on the exact text of the good line. If one no longer found its text,
    // the line would stay good, be accepted and fail its row.
    const struct {
        const char* name;
        QByteArray line;
    } rows[] = {
        {"cut inside the detail column", good.left(good.lastIndexOf('\t'))},
        {"cut inside the time", good.left(12)},
        {"one column too many", good + "\textra"},
        {"time is not a time", QByteArray(good).replace("2026-12-31T08", "2026-13-31T08")},
        {"unknown direction", QByteArray(good).replace("\trx\t", "\tup\t")},
        {"unknown outcome", QByteArray(good).replace("\tlate\t", "\tlateish\t")},
        {"odd hex digit", QByteArray(good).replace("B8 0A", "B8 0")},
        {"not hex", QByteArray(good).replace("B8 0A", "B8 0G")},
        {"seven data bits", QByteArray(good).replace("9600 8N1", "9600 7N1")},
        {"station not a number", QByteArray(good).replace("\t1\t01", "\tx\t01")},
    };
    for (const auto& row : rows)
        EXPECT_FALSE(fromLogLine(row.line)) << row.name;
}

} // namespace
