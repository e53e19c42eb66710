// kt70ctl history, the built binary, on a history database the test writes: the timeline, its filters
// and JSON, the export, the certificate drawn again, the import, and the refusals.
#include "history/HistoryStore.h"
#include "tests/ctl/CtlRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A fixed offset of 8 hours from UTC keeps the expected time strings independent of the time zone
// of the machine running the test.
const QDateTime kDay(QDate(2026, 10, 1), QTime(9, 0), QTimeZone(8 * 3600));

std::string describeRun(const CtlRun::Result& r)
{
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

// The day counts from kDay, so day 0 is 1 October and day 20 is 21 October, both at 09:00. Detail,
// values and file path stay empty unless the caller fills them in.
HistoryEvent event(quint16 module, HistoryKind kind, int day, const char* verdict, const char* summary)
{
    HistoryEvent e;
    e.moduleId = module;
    e.kind = kind;
    e.time = kDay.addDays(day);
    e.tool = QStringLiteral("kt70ctl");
    e.toolVersion = QStringLiteral("1.2.0");
    e.verdict = QString::fromLatin1(verdict);
    e.summary = QString::fromLatin1(summary);
    return e;
}

// A calibration as CalibrationHistory keeps it: enough to draw its certificate.
HistoryEvent calibration(quint16 module, int day)
{
    HistoryEvent e = event(module, HistoryKind::Calibrated, day, "PASS", "channel 1");
    // The offsets are whole tenths of a degree: a new_offset_tenths of -1 is the -0.1 found in the
    // new_offset_c column of the log that the import test writes.
    e.detail = QJsonObject{{"channel", 1},           {"ref1_c", 0.0},       {"ohms1", 35722.0},
                           {"ref2_c", 50.0},         {"ohms2", 3416.0},     {"old_b", 3950},
                           {"old_offset_tenths", 0}, {"new_b", 4147},       {"new_offset_tenths", -1},
                           {"zero_at_c", 25.0},      {"check_ref_c", 50.0}, {"residual_c", 0.03}};
    return e;
}

// SetUp fills a database through HistoryStore directly, and the tests then look at it only through
// the kt70ctl process. Module 0x5A3C has four events and module 0x1001 one, dated between two of
// the others.
class CtlHistory : public ::testing::Test {
protected:
    CtlHistory() : ctl(dir.path()) {}

    void SetUp() override
    {
        // Local to SetUp, so the store is gone before a test starts kt70ctl on the same file.
        HistoryStore store;
        ASSERT_TRUE(store.open(db())) << store.error().toStdString();
        // Deliberately not in time order: the days run 30, 0, 10, 20, 12. The sorted output the
        // tests expect therefore cannot come from the order of insertion.
        HistoryEvent events[] = {
            event(0x5A3C, HistoryKind::ChamberRun, 30, "FAIL", "station 1: ch1 mean error 0.61 °C"),
            event(0x5A3C, HistoryKind::BatchConfigured, 0, "PASS", "batch B1"),
            calibration(0x5A3C, 10),
            event(0x5A3C, HistoryKind::Calibrated, 20, "FAIL", "channel 2, not re-measured"),
            event(0x1001, HistoryKind::Calibrated, 12, "FAIL", "other module"),
        };
        // These two indexes follow the order of the array above: 0 is the chamber run and 1 the
        // batch. Moving an entry means changing them too.
        events[0].filePath = QStringLiteral("/records/chamber.csv");
        // The three numbers are the value before, the value written and the value read back, which
        // the timeline prints as 9600>19200>19200.
        events[1].values = {{QStringLiteral("baud"), 9600, 19200, 19200}};
        for (HistoryEvent& e : events)
            ASSERT_TRUE(store.record(e)) << store.error().toStdString();
    }

    QString db() const { return dir.filePath(QStringLiteral("units.sqlite")); }
    // Puts --db after the words, so the module ID or the subcommand follows directly after
    // history. A test that needs another database has to call ctl.run() itself.
    CtlRun::Result history(QStringList words)
    {
        return ctl.run(QStringList{"history"} + words + QStringList{"--db", db()});
    }

    QTemporaryDir dir;
    CtlRun ctl;
};

} // namespace

TEST_F(CtlHistory, ATimelineInTimeOrderWithItsFiles)
{
    const CtlRun::Result r = history({"0x5A3C"});
    ASSERT_EQ(r.exitCode, 0) << describeRun(r);
    const qsizetype batch = r.out.indexOf(QLatin1String("batch-configured"));
    const qsizetype calibrated = r.out.indexOf(QLatin1String("calibrated"));
    const qsizetype chamber = r.out.indexOf(QLatin1String("chamber-run"));
    // Only the first position needs its own check. A missing word gives -1, which then fails one
    // of the two comparisons that follow.
    ASSERT_GE(batch, 0) << r.out.toStdString();
    EXPECT_LT(batch, calibrated);
    EXPECT_LT(calibrated, chamber);
    EXPECT_TRUE(r.out.contains(QLatin1String("2026-10-01T09:00:00+08:00"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("baud 9600>19200>19200")));
    EXPECT_TRUE(r.out.contains(QLatin1String("/records/chamber.csv")));
    // The event of module 0x1001 is dated 13 October, between the two calibrations of 0x5A3C, so
    // it would sit unnoticed in a well-ordered timeline if the ID did not filter.
    EXPECT_FALSE(r.out.contains(QLatin1String("other module")));
    // The same module named in decimal.
    EXPECT_EQ(history({"23100"}).out, r.out);
}

TEST_F(CtlHistory, FiltersAndJson)
{
    // With no ID given, both modules are searched. Of the five events the kind drops the batch and
    // the chamber run, and the verdict and the date both drop the calibration that passed on 11
    // October. What remains is 13 October for 0x1001 and 21 October for 0x5A3C.
    const CtlRun::Result r =
        history({"--kind", "calibrated", "--verdict", "FAIL", "--since", "2026-10-12", "--json"});
    ASSERT_EQ(r.exitCode, 0) << describeRun(r);
    const QJsonArray events = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(events.size(), 2) << r.out.toStdString();
    EXPECT_EQ(events[0]["module"].toString(), QStringLiteral("0x1001"));
    EXPECT_EQ(events[1]["module"].toString(), QStringLiteral("0x5A3C"));
    EXPECT_EQ(events[1]["summary"].toString(), QStringLiteral("channel 2, not re-measured"));
    // JSON times carry milliseconds, while the timeline prints the same kind of time without them.
    EXPECT_EQ(events[1]["time"].toString(), QStringLiteral("2026-10-21T09:00:00.000+08:00"));
    EXPECT_EQ(events[1]["kind"].toString(), QStringLiteral("calibrated"));
}

TEST_F(CtlHistory, RefusalsAndTheirExitCodes)
{
    // One refused command line, with the exit code it must give and a piece of text that must
    // appear on stderr.
    struct Case {
        QStringList words;
        int exitCode;
        const char* says;
    };
    // Exit code 1 stands for words that cannot be accepted and 2 for a sound request that finds
    // nothing. 0x1234 and 4660 are the same number and get the same answer. 12ab lacks the 0x
    // prefix, and 70000 is above 65535, the largest 16-bit ID. Module 0x1001 does have a
    // calibrated event, but one without the detail a certificate needs.
    const Case cases[] = {
        {{"0x1234"}, 2, "no history for module 4660 (0x1234)"},
        {{"4660"}, 2, "no history for module 4660 (0x1234)"},
        {{"12ab"}, 1, "not \"12ab\""},
        {{"70000"}, 1, "not \"70000\""},
        {{"0x5A3C", "--kind", "baked"}, 1, "--kind takes"},
        {{"0x5A3C", "--verdict", "MAYBE"}, 1, "--verdict takes"},
        {{"0x5A3C", "--since", "yesterday"}, 1, "--since takes"},
        {{"0x1001", "--certificate", "x.pdf"}, 2, "has no calibration"},
        {{"export"}, 1, "--csv FILE"},
    };
    // EXPECT rather than ASSERT inside the loop, so one wrong case does not hide the ones after
    // it; the words in the message tell which case it was.
    for (const Case& c : cases) {
        const CtlRun::Result r = history(c.words);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.words.join(' ').toStdString() << "\n" << describeRun(r);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << c.words.join(' ').toStdString() << "\n"
                                                           << describeRun(r);
    }
    // No database at all: nothing of any module, and no file made to say so.
    const QString none = dir.filePath(QStringLiteral("none.sqlite"));
    // Run directly, because history() would add the database that SetUp filled.
    const CtlRun::Result r = ctl.run({"history", "0x1234", "--db", none});
    EXPECT_EQ(r.exitCode, 2) << describeRun(r);
    EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(CtlHistory, ExportsEveryEventAsCsv)
{
    const QString csv = dir.filePath(QStringLiteral("quality.csv"));
    const CtlRun::Result r = history({"export", "--csv", csv});
    ASSERT_EQ(r.exitCode, 0) << describeRun(r);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header and five events. Module 4097 comes first with its single event, then 23100 with
    // 1, 11, 21 and 31 October, so the batch is at index 2 and the calibration of 21 October at
    // index 4.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("module_id,module,time,kind,verdict")));
    // Module by module, each in time order; a summary with a comma is quoted.
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("4097,0x1001,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QLatin1String(",batch-configured,PASS,"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[4].contains(QLatin1String("\"channel 2, not re-measured\""))) << lines[4].toStdString();
}

TEST_F(CtlHistory, DrawsTheLastCalibrationCertificateAgain)
{
    const QString pdf = dir.filePath(QStringLiteral("again.pdf"));
    // Only the event of day 10 was made by calibration() and has detail; the one of day 20 has
    // none. Day 10 is 11 October, the date expected in the output.
    const CtlRun::Result r = history({"0x5A3C", "--certificate", pdf});
    ASSERT_EQ(r.exitCode, 0) << describeRun(r);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    // The later calibration that was not re-measured keeps no points: the one before is drawn.
    EXPECT_TRUE(r.out.contains(QLatin1String("2026-10-11T09:00:00+08:00"))) << r.out.toStdString();
}

TEST_F(CtlHistory, ImportSaysWhatItTookAndWhatItCouldNotRead)
{
    const QString folder = dir.filePath(QStringLiteral("earlier"));
    QDir().mkpath(folder);
    // The import is given only the folder, so it has to find the log in it by itself.
    QFile log(folder + QStringLiteral("/kt70_calibration_log.csv"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    // The header counts as row 1 and the good calibration as row 2, so the broken line is the row
    // 3 named in the message.
    log.write("time,module_id,channel,ref1_c,ohms1,ref2_c,ohms2,old_b,old_offset_c,new_b,new_offset_c,"
              "zero_at_c,check_ref_c,residual_c\n"
              "2026-11-03T14:30:00.125+08:00,23100,1,0.00,35722.0,50.00,3416.0,3950,0.0,4147,-0.1,25.00,50."
              "00,0.03\n"
              "not a row\n");
    log.close();
    // The good row is taken even though the run ends with exit code 1: one bad row makes the
    // import fail without holding back the others.
    const CtlRun::Result first = history({"import", folder});
    EXPECT_EQ(first.exitCode, 1) << describeRun(first);
    EXPECT_TRUE(first.out.contains(QLatin1String("calibration log, 1 new events, 0 known")))
        << describeRun(first);
    EXPECT_TRUE(first.err.contains(QLatin1String("rows 3 are not calibrations"))) << describeRun(first);
    // Refused whole, so not marked taken: mended, it is read again and its good row is known.
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The same header and calibration without the broken line. The row equals the one already
    // imported, so it must count as known and not as a second event.
    log.write("time,module_id,channel,ref1_c,ohms1,ref2_c,ohms2,old_b,old_offset_c,new_b,new_offset_c,"
              "zero_at_c,check_ref_c,residual_c\n"
              "2026-11-03T14:30:00.125+08:00,23100,1,0.00,35722.0,50.00,3416.0,3950,0.0,4147,-0.1,25.00,50."
              "00,0.03\n");
    log.close();
    const CtlRun::Result mended = history({"import", folder});
    EXPECT_EQ(mended.exitCode, 0) << describeRun(mended);
    EXPECT_TRUE(mended.out.contains(QLatin1String("0 new events, 1 known"))) << describeRun(mended);
    // Nothing has changed since the clean import, so this time the file itself is recognised,
    // before its rows are counted again.
    const CtlRun::Result again = history({"import", folder});
    EXPECT_TRUE(again.out.contains(QLatin1String("taken before"))) << describeRun(again);
    // A folder that does not exist is an error, not an empty import.
    EXPECT_EQ(history({"import", dir.filePath(QStringLiteral("nowhere"))}).exitCode, 1);
}
