// One module's life through the built kt70ctl against the simulated module: configured in a batch,
// calibrated in two baths, run in the chamber; `kt70ctl history ID` then shows the three in order, each
// with the file behind it.
#include "tests/ctl/CtlRun.h"
#include "tests/support/SimProcess.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The limit is per awaited text, since waitFor() starts a new deadline on each call. A batch that
// prints three texts may therefore take up to three times this long before the test gives up.
constexpr std::chrono::milliseconds kLineTimeout{8000};

// The rest of the fixture depends on these values. line() must repeat address 7 and 19200 baud to
// reach the module after the batch, and the name "line A" is what the batch event is expected to
// carry as its file path.
const char* const kProfile = R"({"name": "line A", "parameters": {"address": 7, "baud": 19200}})";

std::string describeRun(const CtlRun::Result& r)
{
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

// Gives lowercase hex, the form in which the history's sha256 field is compared as text.
QString sha256(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

// Waits, bounded, for a text on the child's stdout.
bool waitFor(QProcess& p, QString& seen, const QString& text)
{
    // One deadline covers the whole wait, so a child that keeps printing other text cannot extend
    // it.
    QDeadlineTimer deadline(kLineTimeout);
    // The collected text is tested before the deadline and the process state. A text that came in
    // with an earlier read is found without waiting, and one read just before the child exited
    // still counts.
    while (!seen.contains(text)) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning)
            return false;
        // Short slices bring the loop back to the deadline and state checks. The output is
        // appended to seen because a chunk may end in the middle of the awaited text.
        p.waitForReadyRead(50);
        seen += QString::fromUtf8(p.readAllStandardOutput());
    }
    return true;
}

// Both tests share this setup: a simulated module reached through a link in the temporary folder,
// and a kt70ctl runner working in that same folder. SetUp only starts the simulator; the batch
// that moves the module to the settings in line() is run by the first test alone.
class CtlHistoryEndToEnd : public ::testing::Test {
protected:
    // Needs dir to exist already, which the declaration order of the members ensures.
    CtlHistoryEndToEnd() : ctl(dir.path()) {}

    void SetUp() override
    {
        QFile f(file(QStringLiteral("line-a.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kProfile);
        // Closing flushes the profile to disk before a kt70ctl process opens it.
        f.close();
        // The link path given here is the one the tests pass as --port. ID 0x5A3C is 23100 in
        // decimal, and both spellings are used to ask for the history. Channel 1 starts at 0.0,
        // which matches the --ref 0.0 of the first capture.
        ASSERT_TRUE(
            sim.start({QStringLiteral("--link"), file(QStringLiteral("module")), QStringLiteral("--id"),
                       QStringLiteral("0x5A3C"), QStringLiteral("--no-drift"), QStringLiteral("--sensor"),
                       QStringLiteral("1:10000:4147.5"), QStringLiteral("--ch1"), QStringLiteral("0.0")}))
            << sim.errorString().toStdString();
    }

    QString file(const QString& name) const { return dir.filePath(name); }
    // The module where the batch left it: station 7 at 19200 bit/s.
    QStringList line() const
    {
        return {QStringLiteral("--port"), file(QStringLiteral("module")), QStringLiteral("--baud"),
                QStringLiteral("19200"),  QStringLiteral("--address"),    QStringLiteral("7")};
    }
    // Each call is a process of its own, so what one capture measured reaches the next step only
    // through the --state folder, which has to be the same in all the calls. The words come first
    // because the step name, capture or apply, follows directly after calibrate.
    CtlRun::Result calibrate(const QStringList& words)
    {
        return ctl.run(QStringList{QStringLiteral("calibrate")} + words + line() +
                       QStringList{QStringLiteral("--samples"), QStringLiteral("4"),
                                   QStringLiteral("--interval"), QStringLiteral("100ms"),
                                   QStringLiteral("--time-limit"), QStringLiteral("5s"),
                                   QStringLiteral("--state"), dir.path(), QStringLiteral("--calibration-log"),
                                   file(QStringLiteral("calibration.csv"))});
    }

    // Must stay the first member: ctl is built from its path, and as members are destroyed in
    // reverse order the folder is removed only after ctl and sim are gone.
    QTemporaryDir dir;
    SimProcess sim;
    CtlRun ctl;
};

} // namespace

TEST_F(CtlHistoryEndToEnd, ABatchACalibrationAndAChamberRunInOrderWithTheirFiles)
{
    // The batch writes the default history file (the run's own data folder).
    ctl.start({QStringLiteral("batch"), file(QStringLiteral("line-a.json")), QStringLiteral("--db"),
               ctl.historyFile(), QStringLiteral("--port"), file(QStringLiteral("module")),
               QStringLiteral("--wait"), QStringLiteral("3"), QStringLiteral("--operator"),
               QStringLiteral("zhang")});
    // Carried through the three waits, so output that arrives together with an earlier text is not
    // lost to the later ones.
    QString seen;
    ASSERT_TRUE(waitFor(ctl.process(), seen, QStringLiteral("connect unit 1"))) << seen.toStdString();
    // The Enter is sent only once the prompt has been seen, as an operator would do it.
    ctl.process().write("\n");
    ASSERT_TRUE(waitFor(ctl.process(), seen, QStringLiteral("unit 1: PASS, ID 23100 (0x5A3C)")))
        << seen.toStdString();
    // Waiting for the second prompt makes the q arrive between two units, after unit 1 has its
    // result, and the batch is then expected to end with exit code 0.
    ASSERT_TRUE(waitFor(ctl.process(), seen, QStringLiteral("connect unit 2"))) << seen.toStdString();
    ctl.process().write("q\n");
    const CtlRun::Result batch = ctl.finish();
    ASSERT_EQ(batch.exitCode, 0) << describeRun(batch);

    ASSERT_EQ(calibrate({QStringLiteral("capture"), QStringLiteral("--ref"), QStringLiteral("0.0")}).exitCode,
              0);
    // The bath has to change between the two captures, so that the second one measures at 50.0 and
    // the calibration gets two different points. The reply is checked before going on.
    ASSERT_EQ(sim.command(QStringLiteral("bath 1 50.0")), QStringLiteral("ok bath 1 50.0"));
    ASSERT_EQ(
        calibrate({QStringLiteral("capture"), QStringLiteral("--ref"), QStringLiteral("50.0")}).exitCode, 0);
    const QString certificate = file(QStringLiteral("certificate.pdf"));
    const CtlRun::Result applied =
        calibrate({QStringLiteral("apply"), QStringLiteral("--certificate"), certificate});
    ASSERT_EQ(applied.exitCode, 0) << describeRun(applied);
    // Exit code 0 is not taken as proof that the event was kept; stderr must not speak of the
    // history either.
    EXPECT_FALSE(applied.err.contains(QLatin1String("history"))) << describeRun(applied);

    const QString record = file(QStringLiteral("chamber.csv"));
    const CtlRun::Result chamber =
        ctl.run(QStringList{QStringLiteral("chamber"), QStringLiteral("--stations"), QStringLiteral("7"),
                            QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--interval"),
                            QStringLiteral("500ms"), QStringLiteral("--reference"), QStringLiteral("50"),
                            QStringLiteral("--csv"), record} +
                line());
    // The exit code of the chamber run is not tested here, only that stderr does not mention the
    // history.
    ASSERT_FALSE(chamber.err.contains(QLatin1String("history"))) << describeRun(chamber);

    const CtlRun::Result table = ctl.run({QStringLiteral("history"), QStringLiteral("0x5A3C")});
    ASSERT_EQ(table.exitCode, 0) << describeRun(table);
    // indexOf gives -1 for a missing word. With b required to be 0 or more, a missing calibrated
    // or chamber-run breaks the chain b < c < r as well, so the one check below covers both
    // presence and order.
    const qsizetype b = table.out.indexOf(QLatin1String("batch-configured"));
    const qsizetype c = table.out.indexOf(QLatin1String("calibrated"));
    const qsizetype r = table.out.indexOf(QLatin1String("chamber-run"));
    EXPECT_TRUE(b >= 0 && b < c && c < r) << table.out.toStdString();
    EXPECT_TRUE(table.out.contains(certificate)) << table.out.toStdString();
    EXPECT_TRUE(table.out.contains(record)) << table.out.toStdString();

    const CtlRun::Result json =
        ctl.run({QStringLiteral("history"), QStringLiteral("0x5A3C"), QStringLiteral("--json")});
    // Text that is not JSON parses to an empty array, so the size check catches that too and stops
    // the test before the events are indexed.
    const QJsonArray events = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(events.size(), 3) << json.out.toStdString();
    EXPECT_EQ(events[0]["operator"].toString(), QStringLiteral("zhang"));
    // For the batch the path field holds the profile's name from its JSON, not the file name
    // line-a.json.
    EXPECT_EQ(events[0]["file"]["path"].toString(), QStringLiteral("line A"));
    // The hash is computed again from the certificate as it now lies on disk, so the recorded one
    // has to be that of the finished file.
    EXPECT_EQ(events[1]["file"]["sha256"].toString(), sha256(certificate));
    EXPECT_EQ(events[1]["values"][0]["param"].toString(), QStringLiteral("b1"));
    EXPECT_EQ(events[2]["file"]["sha256"].toString(), sha256(record));
    EXPECT_EQ(events[2]["tool"].toString(), QStringLiteral("kt70ctl"));
}

// No batch runs here, so the module still has its starting values. Two writes follow, one kept and
// one not, and both must appear as events, the second with verdict FAIL.
TEST_F(CtlHistoryEndToEnd, AWriteByHandIsAnEventWithTheValuesBeforeWrittenAndReadBack)
{
    // Without --baud and --address, because no batch has moved the module to the settings that
    // line() names.
    const QStringList port{QStringLiteral("--port"), file(QStringLiteral("module"))};
    const CtlRun::Result written = ctl.run(
        QStringList{QStringLiteral("write"), QStringLiteral("offset1=0.3"), QStringLiteral("b1=4000")} +
        port);
    ASSERT_EQ(written.exitCode, 0) << describeRun(written);
    // A value the module refuses to keep: the event says what was asked and what came back.
    ASSERT_EQ(sim.command(QStringLiteral("stuck 0x01F4")), QStringLiteral("ok stuck 0x01F4"));
    // offset1 already holds 0.3 from the first write. With the register stuck, 0.7 is sent but 0.3
    // is read back, hence exit code 4 and the before, written and read_back values checked at the
    // end.
    const CtlRun::Result refused =
        ctl.run(QStringList{QStringLiteral("write"), QStringLiteral("offset1=0.7")} + port);
    ASSERT_EQ(refused.exitCode, 4) << describeRun(refused);

    // 23100 is 0x5A3C in decimal. The kind filter leaves just the events of the two writes.
    const CtlRun::Result json =
        ctl.run({QStringLiteral("history"), QStringLiteral("23100"), QStringLiteral("--kind"),
                 QStringLiteral("written"), QStringLiteral("--json")});
    const QJsonArray events = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(events.size(), 2) << describeRun(json);
    EXPECT_EQ(events[0]["verdict"].toString(), QStringLiteral("PASS"));
    EXPECT_EQ(events[1]["verdict"].toString(), QStringLiteral("FAIL"));
    QJsonObject offset, b1;
    // Sorted by name, so the test does not depend on the order in which the event lists the two
    // parameters.
    for (const QJsonValue& v : events[0]["values"].toArray())
        (v["param"].toString() == QLatin1String("b1") ? b1 : offset) = v.toObject();
    EXPECT_DOUBLE_EQ(offset["before"].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(offset["written"].toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(offset["read_back"].toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(b1["before"].toDouble(), 3950);
    EXPECT_DOUBLE_EQ(b1["read_back"].toDouble(), 4000);
    const QJsonObject stuck = events[1]["values"].toArray().first().toObject();
    // The value before the second write is what the first one left, 0.3, and not the 0.0 the
    // module started with.
    EXPECT_DOUBLE_EQ(stuck["before"].toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(stuck["written"].toDouble(), 0.7);
    EXPECT_DOUBLE_EQ(stuck["read_back"].toDouble(), 0.3);
    EXPECT_TRUE(events[1]["line"].toString().contains(file(QStringLiteral("module"))));
}
