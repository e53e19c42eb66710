/*
 * Drives a TrafficLog against a temporary folder and a virtual clock, then reads the files back
 * with TrafficLogReader. The same clock feeds the log's timers and its time of day, so advancing
 * it moves both together. Time starts 30 s before a local midnight, which lets a test cross into
 * the next day's file with a small step. Problems the log signals are collected by a spy, so a
 * test can check both what reached the disk and how often a failure was reported.
 */
#include "trafficlog/TrafficLog.h"
#include "tests/support/VirtualClock.h"
#include "tests/trafficlog/LogFolder.h"
#include "trafficlog/TrafficLogReader.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using Outcome = TrafficEntry::Outcome;

// Half a minute before midnight, 31 December, in a zone eight hours ahead of UTC.
const QDateTime kStart(QDate(2026, 12, 31), QTime(23, 59, 30), QTimeZone(8 * 3600));

class TrafficLogTest : public ::testing::Test {
protected:
    TrafficLog::Options options()
    {
        TrafficLog::Options o;
        o.folder = m_dir.filePath(QStringLiteral("traffic"));
        // The lambda reads the fixture's clock on each call, so the fixture must outlive the log.
        // It does, as the tests hold their logs in local variables.
        o.now = [this] { return kStart.addMSecs(m_clock.now()); };
        return o;
    }
    // Attaches the spy after construction, so a problem signalled inside the constructor would not
    // be seen. A second call replaces the spy, and problems() then speaks for the newest log
    // alone.
    std::unique_ptr<TrafficLog> makeLog(TrafficLog::Options o)
    {
        auto log = std::make_unique<TrafficLog>(m_clock, std::move(o));
        m_problems = std::make_unique<QSignalSpy>(log.get(), &TrafficLog::problem);
        return log;
    }
    QString dayFile(QDate day) const
    {
        return QDir(m_dir.filePath(QStringLiteral("traffic"))).filePath(TrafficLog::fileNameFor(day));
    }
    // Takes the kind from the signal's first argument. The second is the message text, which some
    // tests look at directly in m_problems.
    QList<LogError> problems() const
    {
        QList<LogError> kinds;
        for (const QList<QVariant>& args : *m_problems)
            kinds << args.at(0).value<LogError>();
        return kinds;
    }
    // Fails the test if the reader met a line it had to skip or a cut last line, so it suits
    // intact files. A test that expects damage calls the reader itself.
    static QList<TrafficEntry> entriesOf(const QString& path)
    {
        const TrafficLogReader::Result r = TrafficLogReader::read(path);
        EXPECT_FALSE(r.error) << path.toStdString();
        EXPECT_EQ(r.skippedLines, 0);
        EXPECT_FALSE(r.cutLastLine);
        return r.entries;
    }

    QTemporaryDir m_dir;
    VirtualClock m_clock;
    std::unique_ptr<QSignalSpy> m_problems;
};

TEST_F(TrafficLogTest, SessionWithEveryOutcomeReadsBackAsWritten)
{
    auto log = makeLog(options());
    QList<TrafficEntry> written;
    for (const TrafficEntry& e : LogFolder::everyOutcome()) {
        // Each entry gets its own time: the first 23:59:30.007, the next 23:59:30.014. The
        // expected copy is stamped from the same clock after the append, which does not move it.
        m_clock.advance(7);
        log->append(e);
        written << e;
        written.last().stamp(kStart.addMSecs(m_clock.now()));
    }
    EXPECT_EQ(log->currentPath(), dayFile(kStart.date()));
    EXPECT_EQ(entriesOf(dayFile(kStart.date())), written);
    EXPECT_TRUE(problems().isEmpty());
    // Written line by line, not when the log goes.
    EXPECT_TRUE(LogFolder::readAll(dayFile(kStart.date())).endsWith('\n'));
}

TEST_F(TrafficLogTest, EntryKeepsATimeItAlreadyHas)
{
    auto log = makeLog(options());
    // The entry's time, 23:59:25, lies behind the clock's 23:59:30. Had append() stamped it anew,
    // the entry read back would differ.
    const TrafficEntry early = LogFolder::entryAt(kStart.addSecs(-5), Outcome::Decoded);
    log->append(early);
    EXPECT_EQ(entriesOf(dayFile(kStart.date())), QList<TrafficEntry>{early});
}

TEST_F(TrafficLogTest, RunAfterACrashKeepsTheCutLineApartFromItsOwn)
{
    QDir().mkpath(m_dir.filePath(QStringLiteral("traffic")));
    const TrafficEntry before = LogFolder::entryAt(kStart.addSecs(-60), Outcome::Sent);
    const QByteArray line = toLogLine(before);
    // A header, one whole line and the first 20 bytes of another with no newline, as a write
    // broken off midway leaves them. Appending straight after those bytes would join the new entry
    // to the fragment and lose it.
    LogFolder::writeAll(dayFile(kStart.date()), logHeaderLine() + '\n' + line + '\n' + line.left(20));

    auto log = makeLog(options());
    const TrafficEntry after = LogFolder::entryAt(kStart, Outcome::Decoded);
    log->append(after);
    const TrafficLogReader::Result r = TrafficLogReader::read(dayFile(kStart.date()));
    EXPECT_EQ(r.entries, (QList<TrafficEntry>{before, after}));
    // The fragment counts as one skipped line. It is no longer the last line, so the reader does
    // not report a cut end.
    EXPECT_EQ(r.skippedLines, 1);
    EXPECT_FALSE(r.cutLastLine);
}

TEST_F(TrafficLogTest, MidnightStartsTheNextDaysFile)
{
    auto log = makeLog(options());
    log->append(LogFolder::entryAt(kStart, Outcome::Sent));
    // 23:59:59.999 still belongs to the old day, and one more millisecond gives 00:00:00.000 on 1
    // January. In UTC it is only about 16:00 on the 31st, so a log that went by the UTC date would
    // keep all three entries in one file.
    m_clock.advance(29'999);
    log->append(LogFolder::entryAt(kStart.addMSecs(29'999), Outcome::Decoded));
    m_clock.advance(1);
    log->append(LogFolder::entryAt(kStart.addSecs(30), Outcome::NoReply));

    const QDate newYear(2027, 1, 1);
    EXPECT_EQ(log->currentPath(), dayFile(newYear));
    const QList<TrafficEntry> old = entriesOf(dayFile(kStart.date()));
    ASSERT_EQ(old.size(), 2);
    EXPECT_EQ(old[1].outcome, Outcome::Decoded);
    const QList<TrafficEntry> fresh = entriesOf(dayFile(newYear));
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh[0].outcome, Outcome::NoReply);
    EXPECT_TRUE(LogFolder::readAll(dayFile(newYear)).startsWith(logHeaderLine() + '\n'));
}

TEST_F(TrafficLogTest, RetentionAtStartAndAtMidnightWithoutTraffic)
{
    QDir().mkpath(m_dir.filePath(QStringLiteral("traffic")));
    // Files for today and the 20 days before it. With keepDays at 5, ages 0 to 4 stay: today
    // counts as one of the five.
    for (int age = 0; age <= 20; ++age)
        LogFolder::writeAll(dayFile(kStart.date().addDays(-age)), logHeaderLine() + '\n');
    const QString other =
        QDir(m_dir.filePath(QStringLiteral("traffic"))).filePath(QStringLiteral("notes.txt"));
    LogFolder::writeAll(other, "kept");

    TrafficLog::Options o = options();
    o.keepDays = 5;
    auto log = makeLog(o);
    log->start();
    for (int age = 0; age <= 20; ++age)
        EXPECT_EQ(QFile::exists(dayFile(kStart.date().addDays(-age))), age < 5) << "age " << age;

    // No entry comes: the day check alone moves the log past midnight and drops another day.
    m_clock.advance(2 * TrafficLog::kDayCheck.count());
    // Today is now 1 January, so the five days kept are 1 January and 31 to 28 December. Age 3 is
    // the 28th and stays; age 4 is the 27th and goes.
    EXPECT_TRUE(QFile::exists(dayFile(kStart.date().addDays(-3))));
    EXPECT_FALSE(QFile::exists(dayFile(kStart.date().addDays(-4))));
    EXPECT_TRUE(QFile::exists(other));

    // A shorter keep takes effect at once.
    log->setKeepDays(1);
    EXPECT_FALSE(QFile::exists(dayFile(kStart.date())));
    EXPECT_FALSE(QFile::exists(dayFile(kStart.date().addDays(-1))));
    EXPECT_TRUE(problems().isEmpty());
}

TEST_F(TrafficLogTest, SizeCapWritesOneFullLineAndResumesNextDay)
{
    const TrafficEntry e = LogFolder::entryAt(kStart, Outcome::Decoded);
    // The added 1 is the newline, which toLogLine() leaves out. The cap below is exact to the byte
    // only if it is counted.
    const qint64 lineBytes = toLogLine(e).size() + 1;
    const qint64 headerBytes = logHeaderLine().size() + 1;
    TrafficLog::Options o = options();
    o.maxFileBytes = headerBytes + 3 * lineBytes; // room for exactly three entries
    auto log = makeLog(o);
    for (int i = 0; i < 10; ++i)
        log->append(e);

    const QList<TrafficEntry> day1 = entriesOf(dayFile(kStart.date()));
    // Of ten appends, three fit, the fourth leaves a log-full line beyond the cap, and the other
    // six leave nothing. The problem is likewise signalled once.
    ASSERT_EQ(day1.size(), 4);
    EXPECT_EQ(day1[2], e);
    EXPECT_EQ(day1[3].outcome, Outcome::LogFull);
    EXPECT_EQ(problems(), QList<LogError>{LogError::LogFull});

    // A second run the same day finds the file full and adds nothing.
    auto again = makeLog(o);
    again->append(e);
    EXPECT_EQ(entriesOf(dayFile(kStart.date())).size(), 4);

    // Now 00:00:30 on 1 January. The entry still carries its time of 31 December, yet it lands in
    // the new file: the clock picks the file, not the entry's stamp.
    m_clock.advance(60'000);
    log->append(e);
    EXPECT_EQ(entriesOf(dayFile(kStart.date().addDays(1))), QList<TrafficEntry>{e});
}

// A file at its cap says so, though no run wrote its log-full line (cut off, or another's file).
TEST_F(TrafficLogTest, AFileAtItsCapWithoutAFullLineIsReportedFull)
{
    const TrafficEntry e = LogFolder::entryAt(kStart, Outcome::Decoded);
    QByteArray bytes = logHeaderLine() + '\n';
    for (int i = 0; i < 3; ++i)
        bytes += toLogLine(e) + '\n';
    const QString path = m_dir.filePath(QStringLiteral("run.log"));
    LogFolder::writeAll(path, bytes);
    TrafficLog::Options o = options();
    // The folder from options() is still set, so this also shows that a given file takes
    // precedence over it.
    o.file = path;
    // The cap equals the file's present size. Full means no room for another line, and the file
    // must stay byte for byte as it was, without even a log-full line.
    o.maxFileBytes = bytes.size();
    auto log = makeLog(o);
    for (int i = 0; i < 4; ++i)
        log->append(e);
    EXPECT_EQ(problems(), QList<LogError>{LogError::LogFull});
    EXPECT_TRUE(m_problems->at(0).at(1).toString().contains(path));
    EXPECT_EQ(LogFolder::readAll(path), bytes);
}

TEST_F(TrafficLogTest, FolderThatCannotBeMadeIsReportedOnceAndLoggingGoesOn)
{
    // A plain file stands where the folder's parent should be. Creating the folder then fails for
    // every user, which taking away permissions would not ensure for root.
    LogFolder::writeAll(m_dir.filePath(QStringLiteral("plain-file")), "x");
    TrafficLog::Options o = options();
    o.folder = m_dir.filePath(QStringLiteral("plain-file/traffic"));
    auto log = makeLog(o);
    for (int i = 0; i < 5; ++i)
        log->append(LogFolder::entryAt(kStart, Outcome::Sent));
    // Crosses midnight, so the log faces a new day's file with the folder still missing. The total
    // stays at one report.
    m_clock.advance(120'000);
    log->append(LogFolder::entryAt(kStart, Outcome::Sent));

    ASSERT_EQ(problems(), QList<LogError>{LogError::FolderUnwritable});
    EXPECT_TRUE(m_problems->at(0).at(1).toString().contains(o.folder));
    EXPECT_FALSE(QFile::exists(o.folder));
}

TEST_F(TrafficLogTest, FullDiskIsReportedOnceAndNeverStopsTheCaller)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral("/dev/full"))) << "the full-disk device is missing";
    QDir().mkpath(m_dir.filePath(QStringLiteral("traffic")));
    // Opening /dev/full works but writing to it fails for lack of space. Linked under the day's
    // file name, it is reached by the log's ordinary path.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dayFile(kStart.date())));
    auto log = makeLog(options());
    for (int i = 0; i < 5; ++i)
        log->append(LogFolder::entryAt(kStart, Outcome::Decoded));
    EXPECT_EQ(problems(), QList<LogError>{LogError::WriteFailed});

    // The next day's file is an ordinary one again and takes entries.
    m_clock.advance(60'000);
    log->append(LogFolder::entryAt(kStart, Outcome::Late));
    EXPECT_EQ(entriesOf(dayFile(kStart.date().addDays(1))).size(), 1);
}

TEST_F(TrafficLogTest, OneFileFormNeitherRotatesNorDeletes)
{
    TrafficLog::Options o = options();
    o.folder.clear();
    o.file = m_dir.filePath(QStringLiteral("ctl.log"));
    o.keepDays = 1;
    auto log = makeLog(o);
    log->append(LogFolder::entryAt(kStart, Outcome::Sent));
    // Three days with keepDays at 1 would delete the first file in the folder form. Here both
    // entries stay in one file, and the header is not repeated when the date changes.
    m_clock.advance(3 * 24 * 3600 * 1000LL);
    log->append(LogFolder::entryAt(kStart, Outcome::NoReply));

    EXPECT_EQ(log->currentPath(), o.file);
    EXPECT_EQ(entriesOf(o.file).size(), 2);
    EXPECT_EQ(LogFolder::readAll(o.file).count(logHeaderLine()), 1);
}

TEST_F(TrafficLogTest, DisabledLogWritesNothing)
{
    auto log = makeLog(options());
    log->setEnabled(false);
    log->append(LogFolder::entryAt(kStart, Outcome::Sent));
    EXPECT_FALSE(QFile::exists(dayFile(kStart.date())));
    log->setEnabled(true);
    log->append(LogFolder::entryAt(kStart, Outcome::Sent));
    // One entry, not two: what was appended while the log was off is dropped, not held back for
    // later.
    EXPECT_EQ(entriesOf(dayFile(kStart.date())).size(), 1);
}

} // namespace
