/*
 * Runs the importer over a folder of earlier files and checks what reaches the history store.
 * SetUp lays out the folder: a batch database, a calibration log, chamber, soak and monitor
 * records, and a PDF. import() gives three sources to a HistoryImport on the fixture's store and
 * collects its file reports, which the tests compare with the events read back. The store keeps
 * its rows between imports within one test, and the repeat test relies on that; each test starts
 * with a new folder and store.
 */
#include "history/HistoryImport.h"
#include "calibrate/CalibrationLog.h"
#include "calibrate/CalibrationLogSource.h"
#include "history/BatchDatabaseSource.h"
#include "history/HistoryStore.h"
#include "history/PollRecordSource.h"
#include "tests/history/HistoryTestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A chamber run of two modules (station 2 gave no ID), appended to by a second run that has no verdict
// yet, as the chamber run writes it.
const char* const kChamberRecord = R"(# tool: kt70ctl 1.2.0
# port: COM3
# baud: 9600
# framing: 8N1
# started: 2026-11-05T10:00:00.000+08:00
# interval: 5s
time,elapsed_s,station,ch1,ch2,outcome
2026-11-05T10:00:00.000+08:00,0.000,1,25.1,25.0,ok
2026-11-05T10:00:00.100+08:00,0.100,2,,,no-reply
2026-11-05T10:00:00.200+08:00,0.200,3,24.9,25.0,ok
# verdict: station 1 (ID 23100): PASS
# verdict: station 2 (ID -): FAIL: no answer at 0.000 s
# verdict: station 3 (ID 4097): FAIL: ch1 mean error 0.61 °C above 0.50 °C in step 1
# verdict: step 1: 0.000 .. 0.200 s, reference 25.00 °C, ch1 spread 0.20 °C
# tool: kt70ctl 1.2.0
# port: COM3
# baud: 9600
# framing: 8N1
# started: 2026-11-06T10:00:00.000+08:00
2026-11-06T10:00:00.000+08:00,0.000,1,25.1,25.0,ok
)";

// The header names the module, so unlike the chamber record the verdict lines carry no ID. The
// second verdict line, without its prefix, is what the event's summary must begin with.
const char* const kSoakRecord = R"(# tool: kt70tool 1.2.0
# module-id: 23100
# port: COM3
# baud: 9600
# framing: 8N1
# station: 1
# started: 2026-11-07T08:15:02.345+08:00
time,elapsed_s,ch1,ch2-fine,module-temp,outcome
2026-11-07T08:15:02.345+08:00,0.000,25.3,24.61,31.2,ok
# verdict: FAIL
# verdict: first failed: 2 polls missed, at most 1 allowed at 7.000 s (2026-11-07T08:15:09.345+08:00)
# verdict: polls 11, misses 2, faults 0, run 10.000 s
)";

// A monitor record: polls and no verdict, so nothing to import.
const char* const kMonitorRecord = R"(# tool: kt70ctl 1.2.0
# module-id: 23100
# port: COM3
# baud: 9600
# framing: 8N1
# station: 1
# started: 2026-11-08T08:00:00.000+08:00
time,elapsed_s,ch1,outcome
2026-11-08T08:00:00.000+08:00,0.000,25.3,ok
)";

// Appends, so writing to an existing path adds to it; the test of unreadable files uses this to
// put a bad row behind the log's good ones. Folders are made first because QFile::open does not
// create them. A failed ASSERT_TRUE returns from this helper only, and the calling test goes on.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write(bytes);
}

// The day changes nothing but the time, so rows for different days can be told apart by that
// alone. Day 0 is 3 November 2026, 14:30:00.125 at UTC+8, and day 1 the 4th; above 27 the date
// would no longer be valid.
CalibrationRecord calibration(int day)
{
    CalibrationRecord r;
    r.time = QDateTime(QDate(2026, 11, 3 + day), QTime(14, 30, 0, 125), QTimeZone(8 * 3600));
    r.moduleId = 23100;
    r.channel = 1;
    r.point1 = {0.0, 35722.0, -1.14, 23100, false, {}};
    r.point2 = {50.0, 3416.0, 50.9, 23100, false, {}};
    // The 3950 here and the 4147 in after come back in the first test as the event value b1.
    r.before = {3950, 0};
    r.after = {4147, -1};
    r.zeroAtCelsius = 25.0;
    r.checkReferenceCelsius = 50.0;
    r.residualCelsius = 0.03;
    return r;
}

class HistoryImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store lies outside earlier/, so importing that folder does not meet the store's own
        // database.
        ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("history/units.sqlite"))))
            << store.error().toStdString();
        QDir().mkpath(in(QStringLiteral("bench2")));
        QFile::copy(QStringLiteral(KT70_HISTORY_FIXTURE_DIR "/units-1.2.0.sqlite"),
                    in(QStringLiteral("bench2/units.sqlite")));
        // QFile::copy carries the permissions over, so a read-only fixture would give a read-only
        // copy.
        QFile::setPermissions(in(QStringLiteral("bench2/units.sqlite")),
                              QFile::ReadOwner | QFile::WriteOwner);
        const CalibrationLog log(in(QStringLiteral("docs/kt70_calibration_log.csv")));
        ASSERT_TRUE(log.append(calibration(0)));
        ASSERT_TRUE(log.append(calibration(1)));
        write(in(QStringLiteral("docs/chamber.csv")), kChamberRecord);
        write(in(QStringLiteral("docs/soak.csv")), kSoakRecord);
        write(in(QStringLiteral("docs/monitor.csv")), kMonitorRecord);
        write(in(QStringLiteral("docs/notes.pdf")), "%PDF-1.4 not ours");
    }

    QString in(const QString& name) const { return dir.filePath(QStringLiteral("earlier/") + name); }

    // Importer and sources are built anew for each call, so a file that a later call reports as
    // already taken has to be recognised from the store. The result of run() goes to allRead if
    // the caller gave a pointer.
    QList<HistoryImport::FileReport> import(const QStringList& folders, bool* allRead = nullptr)
    {
        std::vector<std::unique_ptr<HistorySource>> sources;
        sources.push_back(std::make_unique<BatchDatabaseSource>());
        sources.push_back(std::make_unique<CalibrationLogSource>());
        sources.push_back(std::make_unique<PollRecordSource>());
        HistoryImport importer(store, std::move(sources));
        QList<HistoryImport::FileReport> reports;
        const bool ok = importer.run(folders, [&](const HistoryImport::FileReport& r) { reports << r; });
        if (allRead)
            *allRead = ok;
        return reports;
    }

    // One text per event, in the store's order, so a single comparison covers number, order, kind
    // and verdict.
    QStringList kinds(quint16 module)
    {
        QStringList out;
        for (const HistoryEvent& e : store.events(HistoryFilter{module, {}, {}, {}}))
            out << kindName(e.kind) + QLatin1Char(' ') + e.verdict;
        return out;
    }

    QTemporaryDir dir;
    HistoryStore store;
};

} // namespace

TEST_F(HistoryImportTest, TakesEachKindOfEarlierFileIntoItsModulesTimeline)
{
    // Starts as the opposite of what is expected, so the check passes only if run() really gave
    // true.
    bool allRead = false;
    // SetUp laid out six files: the database, the log, three records and the PDF. Five of them get
    // a report.
    const QList<HistoryImport::FileReport> reports =
        import({dir.filePath(QStringLiteral("earlier"))}, &allRead);
    EXPECT_TRUE(allRead);
    // The PDF is no source's; the monitor record is read and gives nothing.
    ASSERT_EQ(reports.size(), 5);
    // In time order: two batch passes from the fixture, calibrations of 3 and 4 November, the
    // chamber run of the 5th and the soak run of the 7th. The chamber run of the 6th has no
    // verdict yet and adds no event.
    EXPECT_EQ(kinds(23100), QStringList({"batch-configured PASS", "batch-configured PASS", "calibrated PASS",
                                         "calibrated PASS", "chamber-run PASS", "soak-run FAIL"}));
    EXPECT_EQ(kinds(23101), QStringList({"batch-configured FAIL"}));
    // Station 3 of the chamber record, matched to its module by the ID in its verdict line.
    EXPECT_EQ(kinds(4097), QStringList({"chamber-run FAIL"}));

    const QVector<HistoryEvent> cal = store.events(HistoryFilter{23100, {}, HistoryKind::Calibrated, {}});
    EXPECT_EQ(cal[0].time, calibration(0).time);
    EXPECT_EQ(cal[0].filePath, in(QStringLiteral("docs/kt70_calibration_log.csv")));
    // A SHA-256 is 32 bytes, so 64 hex digits.
    EXPECT_EQ(cal[0].fileSha256.size(), 64);
    EXPECT_EQ(cal[0].values[0], (HistoryValue{QStringLiteral("b1"), 3950, 4147, 4147}));
    const QVector<HistoryEvent> soak = store.events(HistoryFilter{23100, {}, HistoryKind::SoakRun, {}});
    EXPECT_TRUE(soak[0].summary.startsWith(QLatin1String("first failed: 2 polls missed")))
        << soak[0].summary.toStdString();
    // The record's +08:00 must survive the import; a time turned into UTC would be the same
    // instant with offset 0.
    EXPECT_EQ(soak[0].time.offsetFromUtc(), 8 * 3600);
}

TEST_F(HistoryImportTest, TakesNothingTwiceFromTheSameFileOrACopyThatGrew)
{
    import({dir.filePath(QStringLiteral("earlier"))});
    // Both later counts are measured against this one, taken after the first import.
    const int before = store.events(HistoryFilter{}).size();
    const QList<HistoryImport::FileReport> again = import({dir.filePath(QStringLiteral("earlier"))});
    for (const HistoryImport::FileReport& r : again)
        EXPECT_TRUE(r.alreadyTaken) << r.path.toStdString();
    EXPECT_EQ(store.events(HistoryFilter{}).size(), before);

    // The log has grown by one calibration since: only that one is new.
    ASSERT_TRUE(CalibrationLog(in(QStringLiteral("docs/kt70_calibration_log.csv"))).append(calibration(2)));
    // The added row changes the file's bytes, so the log is read again as a whole: of its three
    // rows, days 0 and 1 are known and day 2 is new.
    const QList<HistoryImport::FileReport> grown =
        import({in(QStringLiteral("docs/kt70_calibration_log.csv"))});
    ASSERT_EQ(grown.size(), 1);
    EXPECT_EQ(grown[0].added, 1);
    EXPECT_EQ(grown[0].known, 2);
    // A second copy of the batch database in another folder adds nothing.
    QDir().mkpath(dir.filePath(QStringLiteral("usb")));
    // Folder and file name both differ from the first copy, so neither can be what gives it away.
    QFile::copy(in(QStringLiteral("bench2/units.sqlite")),
                dir.filePath(QStringLiteral("usb/units-copy.sqlite")));
    const QList<HistoryImport::FileReport> copy = import({dir.filePath(QStringLiteral("usb"))});
    ASSERT_EQ(copy.size(), 1);
    EXPECT_TRUE(copy[0].alreadyTaken); // the same bytes, by their SHA-256
    // The one event more is the calibration of day 2.
    EXPECT_EQ(store.events(HistoryFilter{}).size(), before + 1);
}

TEST_F(HistoryImportTest, SaysWhatItCouldNotReadAndKeepsTheRest)
{
    // This row breaks off after its fourth field. Two good rows stand before it and the report
    // calls it row 4, so the numbering takes in more than the calibrations.
    write(in(QStringLiteral("docs/kt70_calibration_log.csv")),
          "2026-11-09T10:00:00.000+08:00,23100,1,zero\n");
    // The first 16 bytes are a true SQLite header and the rest is filler, so the file looks like a
    // database only at its start. The length is given because the header ends in a NUL, which a
    // plain C string conversion would drop.
    write(in(QStringLiteral("bad/units.sqlite")),
          QByteArray("SQLite format 3\0", 16) + QByteArray(2000, 'x'));
    bool allRead = true;
    const QList<HistoryImport::FileReport> reports =
        import({dir.filePath(QStringLiteral("earlier"))}, &allRead);
    // One unreadable file is enough to make run() return false, yet the files after it are still
    // read.
    EXPECT_FALSE(allRead);
    QStringList problems;
    for (const HistoryImport::FileReport& r : reports) {
        if (!r.problem.isEmpty())
            problems << QFileInfo(r.path).fileName() + QStringLiteral(": ") + r.problem;
    }
    ASSERT_EQ(problems.size(), 2) << problems.join('\n').toStdString();
    // In the order of their paths: earlier/bad/ first.
    EXPECT_TRUE(problems[0].startsWith(QLatin1String("units.sqlite"))) << problems[0].toStdString();
    EXPECT_TRUE(problems[1].contains(QLatin1String("rows 4 are not calibrations")))
        << problems[1].toStdString();
    // The two good rows of the log are in, and the log is taken again once it is mended.
    EXPECT_EQ(store.events(HistoryFilter{23100, {}, HistoryKind::Calibrated, {}}).size(), 2);
    // Module 23101 is found only in bench2/units.sqlite, whose path sorts after bad/, so the
    // broken database did not end the import.
    EXPECT_EQ(store.events(HistoryFilter{23101, {}, {}, {}}).size(), 1);
}
