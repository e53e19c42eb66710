// The poll record on disk: exact bytes, append never overwrite, refusals at open, each row flushed.
#include "record/PollCsvWriter.h"
#include "record/PollCsv.h"
#include "record/PollCsvReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace std::chrono_literals;

namespace {

// Whole seconds on a fixed day at an offset of one hour, so the bytes on disk are the same on any
// machine.
QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2026, 12, 31), QTime(h, m, s), QTimeZone(3600));
}

// Framing is not set here; the 8N1 in the expected bytes comes from the default of PollCsvHeader.
// The start time can vary so that a second run can be told from the first.
PollCsvHeader header(QDateTime started = at(8, 0, 0))
{
    PollCsvHeader h;
    h.tool = QStringLiteral("kt70tool");
    h.version = QStringLiteral("1.2.0");
    h.moduleId = 4660;
    h.port = QStringLiteral("COM1");
    h.baud = 9600;
    h.station = 1;
    h.started = started;
    h.columns = {{ReadingColumn::Reading::Ch1, Resolution::Tenths},
                 {ReadingColumn::Reading::Ch2, Resolution::Tenths}};
    return h;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // The marker lets a folder or a missing file go through the same before and after comparison
    // as a readable one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Replaces whatever the file held. A failed ASSERT in a helper leaves just the helper, though the
// test is still marked as failed.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The exact bytes that writeFirstRun leaves behind, twelve lines in all; the crash test relies on
// that count.
const QByteArray kFirstRun = "# tool: kt70tool 1.2.0\n"
                             "# module-id: 4660\n"
                             "# port: COM1\n"
                             "# baud: 9600\n"
                             "# framing: 8N1\n"
                             "# station: 1\n"
                             "# started: 2026-12-31T08:00:00.000+01:00\n"
                             "time,elapsed_s,ch1,ch2,outcome\n"
                             "2026-12-31T08:00:00.000+01:00,0.000,25.3,24.6,ok\n"
                             "2026-12-31T08:00:01.000+01:00,1.000,,,no-reply\n"
                             "# verdict: FAIL\n"
                             "# verdict: misses 1 > 0 at 1.000 s\n";

class PollCsvWriterTest : public testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Takes a new file through the whole sequence of open, rows and verdict. The writer is
    // destroyed on return, so callers can continue with the file.
    void writeFirstRun(const QString& file)
    {
        PollCsvWriter w;
        ASSERT_EQ(w.open(file, header()), PollCsvError::None) << w.errorText().toStdString();
        ASSERT_EQ(w.write({at(8, 0, 0), 0ms, {}, {25.3, 24.6}, PollOutcome::Ok}), PollCsvError::None);
        ASSERT_EQ(w.write({at(8, 0, 1), 1000ms, {}, {std::nullopt, std::nullopt}, PollOutcome::NoReply}),
                  PollCsvError::None);
        ASSERT_EQ(w.writeVerdict({QStringLiteral("FAIL"), QStringLiteral("misses 1 > 0 at 1.000 s")}),
                  PollCsvError::None);
    }

    // A new folder for each test, removed with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(PollCsvWriterTest, NewFileGetsHeaderColumnRowRowsAndVerdict)
{
    const QString file = path("run.csv");
    writeFirstRun(file);
    EXPECT_EQ(contents(file), kFirstRun);
}

// Two folder levels are absent, so open has to create the whole path and not just the last folder.
TEST_F(PollCsvWriterTest, MissingFolderIsCreated)
{
    const QString file = path("kt70/records/run.csv");
    writeFirstRun(file);
    EXPECT_EQ(contents(file), kFirstRun);
}

TEST_F(PollCsvWriterTest, ExistingRecordIsContinuedNeverOverwritten)
{
    const QString file = path("run.csv");
    writeFirstRun(file);
    PollCsvWriter w;
    ASSERT_EQ(w.open(file, header(at(9, 30, 0))), PollCsvError::None);
    ASSERT_EQ(w.write({at(9, 30, 0), 0ms, {}, {25.1, std::nullopt}, PollOutcome::Fault}), PollCsvError::None);
    w.close();

    // What the second open adds: a complete comment block with the new start time, but no second
    // column row, since the first one still describes the rows.
    const QByteArray second = "# tool: kt70tool 1.2.0\n"
                              "# module-id: 4660\n"
                              "# port: COM1\n"
                              "# baud: 9600\n"
                              "# framing: 8N1\n"
                              "# station: 1\n"
                              "# started: 2026-12-31T09:30:00.000+01:00\n"
                              "2026-12-31T09:30:00.000+01:00,0.000,25.1,,fault\n";
    EXPECT_EQ(contents(file), kFirstRun + second);

    const std::optional<PollCsvContent> back = PollCsvReader::readFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rows.size(), 3u);
    ASSERT_EQ(back->runs.size(), 2);
    EXPECT_EQ(back->runs[0].verdicts.size(), 2);
    // Two rows belong to the first run, so the second starts at index 2.
    EXPECT_EQ(back->runs[1].firstRow, 2u);
}

TEST_F(PollCsvWriterTest, RowCutOffByACrashStaysOnItsOwnLine)
{
    const QString file = path("run.csv");
    writeFirstRun(file);
    {
        // Imitates a crash in mid-row: half a line with no line end. The inner scope closes the
        // file before the writer opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("2026-12-31T08:00:02.000+01:00,2.0");
    }
    PollCsvWriter w;
    ASSERT_EQ(w.open(file, header(at(9, 0, 0))), PollCsvError::None);
    ASSERT_EQ(w.write({at(9, 0, 0), 0ms, {}, {25.0, 24.0}, PollOutcome::Ok}), PollCsvError::None);
    w.close();

    const std::optional<PollCsvContent> back = PollCsvReader::readFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rows.size(), 3u);
    EXPECT_EQ(back->malformedLines, QList<int>{13});
    ASSERT_EQ(back->runs.size(), 2);
    // Shows that the new header did not run on from the fragment: the start time of the second run
    // is still read in full.
    EXPECT_EQ(back->runs[1].value(QStringLiteral("started")),
              QStringLiteral("2026-12-31T09:00:00.000+01:00"));
}

// A poll can run for a long time and be cut short, so a row must not wait in a buffer until close.
TEST_F(PollCsvWriterTest, EachRowIsOnDiskBeforeTheNextPoll)
{
    const QString file = path("run.csv");
    PollCsvWriter w;
    ASSERT_EQ(w.open(file, header()), PollCsvError::None);
    // More than zero already here, which means that open itself puts the header on disk.
    const qint64 afterHeader = contents(file).size();
    EXPECT_GT(afterHeader, 0);
    ASSERT_EQ(w.write({at(8, 0, 0), 0ms, {}, {25.3, 24.6}, PollOutcome::Ok}), PollCsvError::None);
    // Read through another handle while the writer keeps the file open.
    EXPECT_TRUE(contents(file).endsWith("2026-12-31T08:00:00.000+01:00,0.000,25.3,24.6,ok\n"));
}

struct RefusalCase {
    const char* name;
    const char* existing; // bytes already in the file; nullptr: a folder or a path through a file
    const char* relative;
    PollCsvError error;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// PollCsvWriterTest already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in Test a second time.
class PollCsvWriterRefusalTest : public PollCsvWriterTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(PollCsvWriterRefusalTest, RefusedAtOpenAndTheFileIsLeftAsItWas)
{
    const RefusalCase& c = GetParam();
    // Both the folder and the plain text file are made for all cases, so a row needs just a
    // relative path to reach them.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    put(path("plain.txt"), "just some text\n");
    const QString file = path(c.relative);
    if (c.existing)
        put(file, c.existing);
    // Taken before open, so that any byte changed by the refused open shows up below.
    const QByteArray before = contents(file);

    PollCsvWriter w;
    EXPECT_EQ(w.open(file, header()), c.error);
    EXPECT_FALSE(w.isOpen());
    // The message leads with the path, so the user can see which file was refused.
    EXPECT_TRUE(w.errorText().startsWith(file)) << w.errorText().toStdString();
    // After a refused open the writer must stay unusable and say so, instead of writing to the
    // file it turned down.
    EXPECT_EQ(w.write({at(8, 0, 0), 0ms, {}, {25.3, 24.6}, PollOutcome::Ok}), PollCsvError::NotOpen);
    EXPECT_EQ(contents(file), before);
}

// The last row is a valid start of a record, but it has a single ch1-fine column where header()
// asks for ch1 and ch2. Appending to it would put values under the wrong names. A record with
// comments but no column row is refused too, as its layout is unknown.
const RefusalCase kRefusals[] = {
    {"folder", nullptr, "folder", PollCsvError::CannotOpen},
    {"below_a_plain_file", nullptr, "plain.txt/run.csv", PollCsvError::CannotOpen},
    {"not_a_record", "name,value\nx,1\n", "other.csv", PollCsvError::NotAPollRecord},
    {"comments_only", "# tool: kt70tool 1.2.0\n", "other.csv", PollCsvError::NotAPollRecord},
    {"other_columns", "# tool: kt70ctl 1.2.0\ntime,elapsed_s,ch1-fine,outcome\n", "other.csv",
     PollCsvError::ColumnsDiffer},
};

INSTANTIATE_TEST_SUITE_P(Refusals, PollCsvWriterRefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(PollCsvWriterTest, RowOfTheWrongShapeIsRefusedAndNothingWritten)
{
    const QString file = path("run.csv");
    PollCsvWriter w;
    ASSERT_EQ(w.open(file, header()), PollCsvError::None);
    const QByteArray before = contents(file);
    // One value against two columns. The error is returned and also kept in error(), and the file
    // must stay byte for byte the same, without a partial row.
    EXPECT_EQ(w.write({at(8, 0, 0), 0ms, {}, {25.3}, PollOutcome::Ok}), PollCsvError::RowShape);
    EXPECT_EQ(w.error(), PollCsvError::RowShape);
    EXPECT_EQ(contents(file), before);
}

TEST_F(PollCsvWriterTest, FullDiskIsReportedAtOpen)
{
    // On Linux this device opens normally and fails writes for lack of space. As open writes the
    // header, the failure must appear there and not at the first row.
    ASSERT_TRUE(QFile::exists(QStringLiteral("/dev/full"))) << "the full-disk device is missing";
    PollCsvWriter w;
    EXPECT_EQ(w.open(QStringLiteral("/dev/full"), header()), PollCsvError::WriteFailed);
    // A failed header write leaves the writer closed, just like a refusal.
    EXPECT_FALSE(w.isOpen());
    EXPECT_FALSE(w.errorText().isEmpty());
}

} // namespace
