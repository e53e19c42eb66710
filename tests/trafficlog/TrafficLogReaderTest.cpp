/*
 * Checks how a traffic log is read back, filtered, laid out as a table and shown by the command
 * showLog(). Most cases build a log in memory from the same eight morning entries, through the
 * header line and toLogLine(), so writer and reader are tested against each other. The reader
 * cases pass these bytes through a buffer, while the command cases write them to a file in a
 * private folder and look at the exit code, output and error text. Damage is meant to cost only
 * the line it is in.
 */
#include "trafficlog/TrafficLogReader.h"
#include "tests/trafficlog/LogFolder.h"
#include "trafficlog/LogShow.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using Outcome = TrafficEntry::Outcome;
using Filter = TrafficLogReader::Filter;

// A fixed zone for the entries, so that their offset does not depend on the machine that runs the
// tests.
const QTimeZone kZone(8 * 3600);
QDateTime at(int h, int m, int s = 0)
{
    return QDateTime(QDate(2026, 12, 31), QTime(h, m, s), kZone);
}

QByteArray fileOf(const QList<TrafficEntry>& entries)
{
    // Each entry ends in a line feed, the last one too; without it the reader reports the last
    // line as cut.
    QByteArray bytes = logHeaderLine() + '\n';
    for (const TrafficEntry& e : entries)
        bytes += toLogLine(e) + '\n';
    return bytes;
}

// Takes a copy because QBuffer works on a modifiable array, which has to live until the read is
// done.
TrafficLogReader::Result readBytes(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return TrafficLogReader::read(buffer);
}

// Eight entries: 08:00 .. 08:07, stations 1 and 2 in turn, three outcomes in turn.
QList<TrafficEntry> morning()
{
    // Minutes 0, 3 and 6 are decoded, 1, 4 and 7 no reply, 2 and 5 exceptions; even minutes are
    // station 1, odd ones station 2. The filter tests count on this pattern.
    const Outcome kinds[] = {Outcome::Decoded, Outcome::NoReply, Outcome::Exception};
    QList<TrafficEntry> all;
    for (int i = 0; i < 8; ++i)
        all << LogFolder::entryAt(at(8, i), kinds[i % 3], 1 + i % 2);
    return all;
}

TEST(TrafficLogReader, CrashedRunIsReadUpToItsLastWholeLine)
{
    const QList<TrafficEntry> entries = morning();
    const QByteArray whole = fileOf(entries);
    // Cut the last line inside its last column, where what is left would still look like an entry.
    const QByteArray cut = whole.left(whole.size() - 3);
    const TrafficLogReader::Result r = readBytes(cut);
    EXPECT_TRUE(r.cutLastLine);
    EXPECT_EQ(r.entries, entries.mid(0, 7));
    // The cut line is reported by its own flag and not counted as skipped as well.
    EXPECT_EQ(r.skippedLines, 0);

    const TrafficLogReader::Result full = readBytes(whole);
    EXPECT_FALSE(full.cutLastLine);
    EXPECT_EQ(full.entries, entries);
}

TEST(TrafficLogReader, BrokenLineInTheMiddleIsSkippedNotTheRest)
{
    const QList<TrafficEntry> entries = morning();
    // The text line counts as skipped, but the empty line at the end does not, which makes one and
    // not two.
    QByteArray bytes = fileOf(entries.mid(0, 2)) + "half a line written before the disk filled\n" +
                       toLogLine(entries[2]) + "\n\n";
    const TrafficLogReader::Result r = readBytes(bytes);
    EXPECT_EQ(r.entries, entries.mid(0, 3));
    EXPECT_EQ(r.skippedLines, 1);
}

TEST(TrafficLogReader, MissingFileIsAnError)
{
    const TrafficLogReader::Result r = TrafficLogReader::read(QStringLiteral("/nonexistent/traffic.log"));
    EXPECT_EQ(r.error, LogError::FileUnreadable);
}

TEST(TrafficLogReader, FiltersKeepTheEntriesAsked)
{
    Filter wall;
    // A time without a zone is compared with the wall time written in each entry, so 08:02 keeps
    // the entry of 08:02 whatever offset it has.
    wall.from = QDateTime(QDate(2026, 12, 31), QTime(8, 2));
    wall.to = QDateTime(QDate(2026, 12, 31), QTime(8, 4));
    Filter instant; // 00:05 UTC is 08:05 in the log's zone
    instant.from = QDateTime(QDate(2026, 12, 31), QTime(0, 5), QTimeZone::utc());
    Filter station;
    station.station = 2;
    Filter outcomes;
    outcomes.outcomes = {Outcome::NoReply, Outcome::Exception};
    Filter all;
    // All conditions have to hold: from 08:02 on, station 1 leaves minutes 2, 4 and 6, and of
    // these only 6 is decoded.
    all.from = wall.from;
    all.station = 1;
    all.outcomes = {Outcome::Decoded};

    const struct {
        const char* name;
        Filter filter;
        QList<int> minutes;
    } rows[] = {
        {"nothing set", Filter{}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"wall-clock range, both ends kept", wall, {2, 3, 4}},
        {"instant in another zone", instant, {5, 6, 7}},
        {"station", station, {1, 3, 5, 7}},
        {"two outcomes", outcomes, {1, 2, 4, 5, 7}},
        {"all at once", all, {6}},
    };
    for (const auto& row : rows) {
        QList<int> got;
        // The minute alone identifies an entry here, as the eight lie one minute apart in the same
        // hour.
        for (const TrafficEntry& e : TrafficLogReader::filtered(morning(), row.filter))
            got << e.localTime().time().minute();
        EXPECT_EQ(got, row.minutes) << row.name;
    }
}

TEST(TrafficLogReader, TableLinesUpItsColumns)
{
    QList<TrafficEntry> entries = morning().mid(0, 2);
    entries[0].value = QStringLiteral("CH1 23.0");
    entries[1].bytes.clear();
    entries[1].detail = QStringLiteral("nothing\nwithin 320 ms");
    const QStringList lines =
        TrafficLogReader::formatTable(entries).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("time")));
    EXPECT_EQ(lines[1],
              QStringLiteral("2026-12-31 08:00:00.000  rx   COM3    9600 8N1    1    decoded        "
                             "01 03 02 00 E6 B8 0A  CH1 23.0"));
    // The empty bytes column is filled with blanks so that the detail still lines up, and the line
    // end inside the detail becomes a space to keep the entry on one row.
    EXPECT_EQ(lines[2],
              QStringLiteral("2026-12-31 08:01:00.000  rx   COM3    9600 8N1    2    no-reply       "
                             "                      nothing within 320 ms"));
    EXPECT_EQ(lines[0].indexOf(QStringLiteral("outcome")), lines[1].indexOf(QStringLiteral("decoded")));
}

class LogShowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.filePath(QStringLiteral("traffic.log"));
        LogFolder::writeAll(m_path, fileOf(morning()));
    }
    int run(const QStringList& args)
    {
        // Emptied first, so that a test may run the command several times and see only the last
        // run's output.
        m_out.clear();
        m_err.clear();
        QTextStream out(&m_out);
        QTextStream err(&m_err);
        return showLog(args, out, err);
    }
    // Leaves out the heading row. With no output at all this gives -1, so it only makes sense
    // after a run that printed a table.
    int rows() const { return int(m_out.count(QLatin1Char('\n'))) - 1; }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_out;
    QString m_err;
};

TEST_F(LogShowTest, PrintsTheFilteredTable)
{
    EXPECT_EQ(run({m_path}), LogShow::kExitOk);
    EXPECT_EQ(rows(), 8);
    EXPECT_TRUE(m_err.isEmpty());

    EXPECT_EQ(run({m_path, QStringLiteral("--from"), QStringLiteral("2026-12-31 08:02"),
                   QStringLiteral("--to"), QStringLiteral("2026-12-31T08:06:00"), QStringLiteral("--station"),
                   QStringLiteral("1"), QStringLiteral("--outcome"), QStringLiteral("decoded,exception")}),
              LogShow::kExitOk);
    // Station 1 between the two times leaves 08:02, 08:04 and 08:06, and 08:04 drops out as a
    // missed reply. The two times are given with a space and with a T, and both forms are taken.
    EXPECT_EQ(rows(), 2); // 08:02 exception, 08:06 decoded
    EXPECT_TRUE(m_out.contains(QStringLiteral("08:02:00.000")));
    EXPECT_TRUE(m_out.contains(QStringLiteral("08:06:00.000")));

    // A bare date runs to the day's end.
    EXPECT_EQ(run({m_path, QStringLiteral("--to"), QStringLiteral("2026-12-31")}), LogShow::kExitOk);
    // If the date meant its first moment, midnight, none of the eight would be left.
    EXPECT_EQ(rows(), 8);
}

TEST_F(LogShowTest, SaysWhenTheLastLineWasCut)
{
    // The eight entries are whole and a ninth breaks off in its time. The run still succeeds, and
    // the notice goes to the error text so that the table stays as it is.
    LogFolder::writeAll(m_path, fileOf(morning()) + "2026-12-31T09:00");
    EXPECT_EQ(run({m_path}), LogShow::kExitOk);
    EXPECT_EQ(rows(), 8);
    EXPECT_FALSE(m_err.isEmpty());
}

TEST_F(LogShowTest, BadUseAndMissingFileHaveTheirExitCodes)
{
    // The wrong-option rows name a log that exists, so their exit code can come only from the
    // option. One unknown word in the outcome list refuses the whole list.
    const struct {
        const char* name;
        QStringList args;
        int code;
    } rows[] = {
        {"no file", {}, LogShow::kExitUsage},
        {"two files", {m_path, m_path}, LogShow::kExitUsage},
        {"unknown option", {m_path, QStringLiteral("--colour")}, LogShow::kExitUsage},
        {"time is not a time",
         {m_path, QStringLiteral("--from"), QStringLiteral("noon")},
         LogShow::kExitUsage},
        {"station out of range",
         {m_path, QStringLiteral("--station"), QStringLiteral("256")},
         LogShow::kExitUsage},
        {"unknown outcome",
         {m_path, QStringLiteral("--outcome"), QStringLiteral("decoded,weird")},
         LogShow::kExitUsage},
        {"missing file", {m_dir.filePath(QStringLiteral("none.log"))}, LogShow::kExitUnreadable},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(run(row.args), row.code) << row.name;
        // A failed run prints no part of a table; the reason goes to the error text alone.
        EXPECT_TRUE(m_out.isEmpty()) << row.name;
        EXPECT_FALSE(m_err.isEmpty()) << row.name;
    }
}

// A log may come from anybody: what its fields hold reaches the terminal escaped, one entry a row.
TEST_F(LogShowTest, HostileFieldsAreShownEscapedOneEntryARow)
{
    // Control characters come out as a backslash code, so ESC becomes the four characters \x1b. A
    // backslash already in the text is doubled, which keeps a typed \x1b apart from a real ESC. A
    // line end turns into a space.
    const struct {
        const char* name;
        QString detail;
        const char* shown; // in the row, where the raw text must not be
    } cases[] = {
        {"colour escape", QStringLiteral("\x1b[31mPASS\x1b[0m"), "\\x1b[31mPASS\\x1b[0m"},
        {"carriage return over the row", QStringLiteral("bad\rgood"), "bad\\x0dgood"},
        {"backspaces", QStringLiteral("FAIL\b\b\b\bPASS"), "FAIL\\x08\\x08\\x08\\x08PASS"},
        {"forged entry after a line end",
         QStringLiteral("ok\n2026-12-31 08:09:00.000  rx   COM3    9600 8N1    1    decoded"),
         "ok 2026-12-31 08:09:00.000"},
        {"next line", QStringLiteral("a") + QChar(0x85) + QStringLiteral("b"), "a\\x85b"},
        {"direction override", QStringLiteral("x\u202Ey"), "x\\u202ey"},
        {"a backslash of its own", QStringLiteral("\\x1b"), "\\\\x1b"},
    };
    QList<TrafficEntry> entries;
    for (const auto& row : cases) {
        TrafficEntry e = LogFolder::entryAt(at(8, int(entries.size())), Outcome::NoReply);
        e.detail = row.detail;
        // Every row also carries control characters in the port, so a second column is checked for
        // escaping along with the detail.
        e.port = QStringLiteral("COM3\x1b]0;title\x07");
        entries << e;
    }
    LogFolder::writeAll(m_path, fileOf(entries));
    ASSERT_EQ(run({m_path}), LogShow::kExitOk);
    // The detail that imitates an entry after a line end would add a row here if the line end were
    // printed raw.
    EXPECT_EQ(rows(), int(std::size(cases)));
    const QStringList lines = m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QString& line = lines.at(int(i) + 1);
        EXPECT_TRUE(line.contains(QString::fromUtf8(cases[i].shown)))
            << cases[i].name << ": " << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("COM3\\x1b]0;title\\x07"))) << cases[i].name;
        // Looks for the control characters below 0x20 and from 0x7F to 0x9F, which include the
        // next-line character 0x85, and for the direction marks 0x202A to 0x202E.
        for (const QChar c : line)
            EXPECT_FALSE(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) ||
                         (c.unicode() >= 0x202A && c.unicode() <= 0x202E))
                << cases[i].name << ": a raw control character U+" << std::hex << int(c.unicode());
    }
}

TEST_F(LogShowTest, AFileThatIsNoTrafficLogExitsOne)
{
    // The header alone makes a valid log with no entries, and one bad line among good entries does
    // not spoil the file. Content with neither header nor entry is refused as unreadable.
    const struct {
        const char* name;
        QByteArray bytes;
        int code;
    } cases[] = {
        {"a shell script", "#!/bin/sh\necho hello\nexit 0\n", LogShow::kExitUnreadable},
        {"binary without a line end", QByteArray(300 * 1024, '\x01') + '\n', LogShow::kExitUnreadable},
        {"an empty log", logHeaderLine() + '\n', LogShow::kExitOk},
        {"a log with one bad line", fileOf(morning()) + "garbage\n", LogShow::kExitOk},
    };
    for (const auto& row : cases) {
        LogFolder::writeAll(m_path, row.bytes);
        EXPECT_EQ(run({m_path}), row.code) << row.name << ": " << m_err.toStdString();
        if (row.code == LogShow::kExitUnreadable) {
            EXPECT_TRUE(m_out.isEmpty()) << row.name;
            EXPECT_FALSE(m_err.isEmpty()) << row.name;
        }
    }
}

// A line far longer than any entry is passed over, not held, and the entries around it are shown.
TEST(TrafficLogReader, AnOverlongLineIsSkippedAndTheRestRead)
{
    const QList<TrafficEntry> entries = morning();
    // Three times the limit without a line end inside still counts as one skipped line, not as
    // three pieces.
    const QByteArray bytes = fileOf(entries.mid(0, 2)) +
                             QByteArray(3 * TrafficLogReader::kMaxLineBytes, 'z') + '\n' +
                             toLogLine(entries[2]) + '\n';
    const TrafficLogReader::Result r = readBytes(bytes);
    EXPECT_EQ(r.entries, entries.mid(0, 3));
    EXPECT_EQ(r.skippedLines, 1);
    EXPECT_FALSE(r.cutLastLine);
}

// Offsets past what a zone may have still show the wall time they were written with.
TEST(TrafficLogReader, AnEntryWithAnOffsetPastFourteenHoursIsShownWithItsTime)
{
    const TrafficEntry e = LogFolder::entryAt(at(8, 0), Outcome::Decoded);
    const QByteArray line = toLogLine(e);
    const struct {
        const char* offset;
        const char* shown;
    } rows[] = {
        {"+08:00", "2026-12-31 08:00:00.000"},
        {"+14:00", "2026-12-31 08:00:00.000"},
        {"+15:30", "2026-12-31 08:00:00.000"},
        {"-16:00", "2026-12-31 08:00:00.000"},
    };
    for (const auto& row : rows) {
        QByteArray forged = line;
        // Only the offset is exchanged and the written clock time stays, so each row has to show
        // 08:00, whether or not the offset is one a zone may have.
        forged.replace("+08:00", row.offset);
        const TrafficLogReader::Result r = readBytes(logHeaderLine() + '\n' + forged + '\n');
        // Stops here if the entry was dropped, since a table without it would only fail with a
        // less clear message.
        ASSERT_EQ(r.entries.size(), 1) << row.offset;
        const QString table = TrafficLogReader::formatTable(r.entries);
        EXPECT_TRUE(table.contains(QLatin1String(row.shown))) << row.offset << ": " << table.toStdString();
    }
}

} // namespace
