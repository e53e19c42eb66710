// Row and header layout of the poll record, and reading it back.
#include "record/PollCsv.h"
#include "record/PollCsvReader.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTimeZone>

using namespace std::chrono_literals;

namespace {

// Uses a fixed offset from UTC in seconds, so the expected timestamps do not depend on the time
// zone of the machine. The date is the same for all callers.
QDateTime at(int h, int m, int s, int ms, int offsetSeconds)
{
    return QDateTime(QDate(2026, 12, 31), QTime(h, m, s, ms), QTimeZone(offsetSeconds));
}

// Shared starting point; tests that need another layout change their own copy.
PollCsvHeader monitorHeader()
{
    PollCsvHeader h;
    h.tool = QStringLiteral("kt70ctl");
    h.version = QStringLiteral("1.2.0");
    h.moduleId = 23100;
    h.port = QStringLiteral("COM3");
    h.baud = 19200;
    h.framing = QStringLiteral("8E1");
    h.station = 7;
    h.started = at(8, 15, 2, 345, 3600);
    // Free key and value pairs, expected as further comment lines after the started line.
    h.extra = {{QStringLiteral("interval"), QStringLiteral("1s")}};
    // The order here is the order of the values in a PollRow, and a row needs as many values as
    // there are columns. The middle column has a finer step, so a mix-up of columns shows in the
    // decimals.
    h.columns = {{ReadingColumn::Reading::Ch1, Resolution::Tenths},
                 {ReadingColumn::Reading::Ch2, Resolution::Hundredths},
                 {ReadingColumn::Reading::ModuleTemperature, Resolution::Tenths}};
    return h;
}

// One row of data with the exact text expected for it, without a line end.
struct RowCase {
    const char* name;
    PollRow row;
    const char* line;
};

void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class PollCsvRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(PollCsvRowTest, FormatsTheRowExactly)
{
    // The result is empty when the row does not fit the header, hence the ASSERT before it is
    // used.
    const std::optional<QString> line = PollCsv::formatRow(monitorHeader(), GetParam().row);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->toStdString(), GetParam().line);
}

// In the negative row -0.04 becomes 0.0 and -12.345 becomes -12.35; the offset of -19800 seconds
// is written as -05:30, and 3723004 ms stays a plain count of seconds, 3723.004. The reader test
// below feeds these same lines back in, so a change here affects both.
const RowCase kRowCases[] = {
    {"ok",
     {at(8, 15, 2, 345, 3600), 0ms, {}, {25.3, 24.61, 31.2}, PollOutcome::Ok},
     "2026-12-31T08:15:02.345+01:00,0.000,25.3,24.61,31.2,ok"},
    // Each reading rounds to its own step: 25.26 in tenths, 24.606 in hundredths.
    {"rounding",
     {at(8, 15, 3, 5, 3600), 1005ms, {}, {25.26, 24.606, 31.249}, PollOutcome::Ok},
     "2026-12-31T08:15:03.005+01:00,1.005,25.3,24.61,31.2,ok"},
    {"no_reply_leaves_every_cell_empty",
     {at(8, 15, 4, 0, 3600), 2000ms, {}, {std::nullopt, std::nullopt, std::nullopt}, PollOutcome::NoReply},
     "2026-12-31T08:15:04.000+01:00,2.000,,,,no-reply"},
    {"fault_keeps_the_readings_that_came",
     {at(8, 15, 5, 0, 3600), 3000ms, {}, {std::nullopt, 24.6, 31.2}, PollOutcome::Fault},
     "2026-12-31T08:15:05.000+01:00,3.000,,24.60,31.2,fault"},
    // A value that rounds to zero has no sign; a negative one keeps it.
    {"negative",
     {at(23, 59, 59, 999, -5 * 3600 - 1800), 3723004ms, {}, {-0.04, -12.345, -1.0}, PollOutcome::Ok},
     "2026-12-31T23:59:59.999-05:30,3723.004,0.0,-12.35,-1.0,ok"},
    {"utc",
     {at(0, 0, 0, 1, 0), 86400000ms, {}, {0.0, 0.0, 0.0}, PollOutcome::Exception},
     "2026-12-31T00:00:00.001+00:00,86400.000,0.0,0.00,0.0,exception"},
};

INSTANTIATE_TEST_SUITE_P(Rows, PollCsvRowTest, testing::ValuesIn(kRowCases),
                         [](const testing::TestParamInfo<RowCase>& info) { return info.param.name; });

// Pins the order of the comment lines and the column names; the ending -fine marks a column in
// hundredths.
TEST(PollCsvTest, HeaderBlockAndColumnRow)
{
    const PollCsvHeader h = monitorHeader();
    const QStringList expected{
        QStringLiteral("# tool: kt70ctl 1.2.0"),
        QStringLiteral("# module-id: 23100"),
        QStringLiteral("# port: COM3"),
        QStringLiteral("# baud: 19200"),
        QStringLiteral("# framing: 8E1"),
        QStringLiteral("# station: 7"),
        QStringLiteral("# started: 2026-12-31T08:15:02.345+01:00"),
        QStringLiteral("# interval: 1s"),
    };
    EXPECT_EQ(PollCsv::headerLines(h), expected);
    EXPECT_EQ(PollCsv::columnRow(h), QStringLiteral("time,elapsed_s,ch1,ch2-fine,module-temp,outcome"));
}

// With several stations in one record the station belongs to the row, so it moves from the header
// block to a column after elapsed_s.
TEST(PollCsvTest, ChamberRecordHasAStationColumnAndNoStationLine)
{
    PollCsvHeader h = monitorHeader();
    h.station.reset();
    h.moduleId.reset();
    h.stationColumn = true;
    h.columns = {{ReadingColumn::Reading::Ch1, Resolution::Hundredths}};
    // Joining the lines searches the whole block, so the word must not turn up under any key.
    EXPECT_FALSE(PollCsv::headerLines(h).join(u'\n').contains(QStringLiteral("station")));
    EXPECT_FALSE(PollCsv::headerLines(h).join(u'\n').contains(QStringLiteral("module-id")));
    EXPECT_EQ(PollCsv::columnRow(h), QStringLiteral("time,elapsed_s,station,ch1-fine,outcome"));
    // The third member is the station. It is left as {} in rows for a record without a station
    // column.
    const PollRow row{at(9, 0, 0, 0, 3600), 500ms, 12, {25.0}, PollOutcome::Ok};
    EXPECT_EQ(PollCsv::formatRow(h, row), QStringLiteral("2026-12-31T09:00:00.000+01:00,0.500,12,25.00,ok"));
}

TEST(PollCsvTest, ModuleTemperatureIsAlwaysInTenths)
{
    PollCsvHeader h = monitorHeader();
    // Asks for hundredths on purpose: the request must have no effect, either on the column name
    // or on the value, where 31.26 comes out as 31.3.
    h.columns = {{ReadingColumn::Reading::ModuleTemperature, Resolution::Hundredths}};
    EXPECT_EQ(PollCsv::columnRow(h), QStringLiteral("time,elapsed_s,module-temp,outcome"));
    const PollRow row{at(9, 0, 0, 0, 0), 0ms, {}, {31.26}, PollOutcome::Ok};
    EXPECT_EQ(PollCsv::formatRow(h, row), QStringLiteral("2026-12-31T09:00:00.000+00:00,0.000,31.3,ok"));
}

// Two values against three columns give no line at all, instead of a short line whose cells would
// sit under the wrong names.
TEST(PollCsvTest, RowWithAnotherNumberOfValuesIsRefused)
{
    const PollRow tooFew{at(9, 0, 0, 0, 0), 0ms, {}, {25.0, 24.0}, PollOutcome::Ok};
    EXPECT_FALSE(PollCsv::formatRow(monitorHeader(), tooFew));
}

TEST(PollCsvTest, DefaultFileNameCarriesDateAndModuleId)
{
    EXPECT_EQ(PollCsv::defaultFileName(QDate(2026, 12, 31), 23100),
              QStringLiteral("kt70_2026-12-31_23100.csv"));
    // Without a module id its part of the name goes, together with the underscore before it.
    EXPECT_EQ(PollCsv::defaultFileName(QDate(2027, 1, 2), std::nullopt),
              QStringLiteral("kt70_2027-01-02.csv"));
}

// The demo points KT70_RECORD_DIR at a folder of its own; without it the records go to the documents.
TEST(PollCsvTest, DefaultFolderIsTheChosenRecordFolderElseTheDocuments)
{
    // A null array means the variable was not set, which differs from set but empty; the restore
    // at the end relies on that.
    const QByteArray saved = qgetenv("KT70_RECORD_DIR");
    qputenv("KT70_RECORD_DIR", "/tmp/kt70-demo/records");
    EXPECT_EQ(PollCsv::defaultFolder(), QStringLiteral("/tmp/kt70-demo/records"));
    // An empty value counts as no choice, just like an unset variable.
    qputenv("KT70_RECORD_DIR", "");
    EXPECT_EQ(PollCsv::defaultFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    qunsetenv("KT70_RECORD_DIR");
    EXPECT_EQ(PollCsv::defaultFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The variable is unset at this point, so there is something to put back just when it had a
    // value before.
    if (!saved.isNull())
        qputenv("KT70_RECORD_DIR", saved);
}

TEST(PollCsvTest, ElapsedParsesBackToTheMillisecond)
{
    EXPECT_EQ(PollCsv::parseElapsed(u"3723.004"), 3723004ms);
    EXPECT_EQ(PollCsv::parseElapsed(u"0.000"), 0ms);
    // The form is strict: digits, a point and exactly three decimals. Missing, short or long
    // decimals, a sign, letters and a missing whole part are refused.
    for (const char16_t* bad : {u"", u"12", u"1.5", u"1.0000", u"-1.000", u"a.000", u".123"})
        EXPECT_FALSE(PollCsv::parseElapsed(bad)) << QString::fromUtf16(bad).toStdString();
}

// Builds the text of a record with two runs from the formatting functions, then checks that the
// reader recovers rows, run boundaries, verdicts and header fields.
TEST(PollCsvReaderTest, ReadsRowsRunsAndVerdictsBack)
{
    const PollCsvHeader h = monitorHeader();
    QStringList lines = PollCsv::headerLines(h);
    lines.append(PollCsv::columnRow(h));
    std::vector<PollRow> rows;
    for (const RowCase& c : kRowCases) {
        rows.push_back(c.row);
        lines.append(QString::fromLatin1(c.line));
    }
    lines.append(PollCsv::verdictLine(QStringLiteral("PASS")));
    PollCsvHeader second = h;
    second.started = at(10, 0, 0, 0, 3600);
    // The second run repeats the comment lines but not the column row, so the columns of the first
    // run apply to it as well.
    lines.append(PollCsv::headerLines(second));
    lines.append(QString::fromLatin1(kRowCases[0].line));
    lines.append(QStringLiteral("2026-12-31T10:00:01.000+01:00,1.000,25.3,x,31.2,ok")); // not a number

    QString error;
    const std::optional<PollCsvContent> content = PollCsvReader::parse(lines.join(u'\n') + u'\n', &error);
    ASSERT_TRUE(content) << error.toStdString();
    EXPECT_EQ(content->columns, h.columns);
    EXPECT_FALSE(content->stationColumn);
    // All rows of the first run plus the one good row of the second; the line with x is not among
    // them.
    ASSERT_EQ(content->rows.size(), rows.size() + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(kRowCases[i].name);
        EXPECT_EQ(content->rows[i].time, rows[i].time);
        // QDateTime equality compares the instant, so a lost offset would pass the check above and
        // needs its own.
        EXPECT_EQ(content->rows[i].time.offsetFromUtc(), rows[i].time.offsetFromUtc());
        EXPECT_EQ(content->rows[i].elapsed, rows[i].elapsed);
        EXPECT_EQ(content->rows[i].outcome, rows[i].outcome);
        ASSERT_EQ(content->rows[i].values.size(), 3u);
        for (std::size_t v = 0; v < 3; ++v) {
            ASSERT_EQ(content->rows[i].values[v].has_value(), rows[i].values[v].has_value());
            if (rows[i].values[v]) {
                // The text holds rounded values, so exact equality cannot be expected: 31.249 is
                // written as 31.2 and comes back 0.049 away, just inside the tolerance.
                EXPECT_NEAR(*content->rows[i].values[v], *rows[i].values[v], 0.05);
            }
        }
    }
    // Line numbers count from 1, so the bad line, being the last, has the number of lines in the
    // list.
    EXPECT_EQ(content->malformedLines, QList<int>{int(lines.size())});

    ASSERT_EQ(content->runs.size(), 2);
    EXPECT_EQ(content->runs[0].verdicts, QStringList{QStringLiteral("PASS")});
    // An index into the rows of the whole record, so the second run begins right after the rows of
    // the first.
    EXPECT_EQ(content->runs[1].firstRow, rows.size());
    EXPECT_TRUE(content->runs[1].verdicts.isEmpty());

    const PollCsvHeader back = content->header(0);
    EXPECT_EQ(back.tool, h.tool);
    EXPECT_EQ(back.version, h.version);
    EXPECT_EQ(back.moduleId, h.moduleId);
    EXPECT_EQ(back.port, h.port);
    EXPECT_EQ(back.baud, h.baud);
    EXPECT_EQ(back.framing, h.framing);
    EXPECT_EQ(back.station, h.station);
    EXPECT_EQ(back.started, h.started);
    EXPECT_EQ(back.extra, h.extra);
    EXPECT_EQ(content->header(1).started, second.started);
}

TEST(PollCsvReaderTest, RefusesTextWithoutAColumnRow)
{
    // In turn: nothing, a comment without columns, columns of some other table, and a familiar
    // layout with an unknown reading, ch7.
    for (const char* text : {"", "# tool: kt70ctl 1.2.0\n", "a,b,c\n", "time,elapsed_s,ch7,outcome\n"}) {
        QString error;
        EXPECT_FALSE(PollCsvReader::parse(QString::fromLatin1(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

} // namespace
