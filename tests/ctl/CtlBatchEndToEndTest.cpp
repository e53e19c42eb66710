// kt70ctl batch, the built binary, against one simulated module after another on the same port.
#include "tests/ctl/CtlRun.h"
#include "tests/support/SimProcess.h"
#include "tests/support/SmallDisk.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

// Bounds one wait for a line of output. It has to be longer than the 3 s that batchArgs() gives
// the batch to find a module, or a slow but correct unit would fail the test.
constexpr std::chrono::milliseconds kLineTimeout{8000};

// The tests rely on these values: address and baud move a module off the factory line, and offset
// 0.5 differs from the 0.0 a new module has, so a write that did not take shows in the read-back.
// The check accepts 25.5 to 26.1 on ch1.
const char* const kProfile = R"({"name": "line A",
    "parameters": {"address": 7, "baud": 19200, "offset1": 0.5, "b1": 3950},
    "check": {"ch1": {"reference": 25.8, "band": 0.3}}})";

// Reads the child's stdout as it comes and waits, bounded, for a line holding a text.
class OutputWatch {
public:
    explicit OutputWatch(QProcess& p) : m_process(p) {}
    // Returns true once the text appears after the previous match, and then moves the search start
    // past it. Waits must therefore follow the order of the output; a text printed before the last
    // match is not found again. What is read here is taken out of the process's buffer and kept in
    // m_all.
    bool waitFor(const QString& text, std::chrono::milliseconds timeout = kLineTimeout)
    {
        QDeadlineTimer deadline(timeout);
        while (!m_all.mid(m_from).contains(text)) {
            // A process that has ended cannot print the line any more, so the wait stops without
            // using up the timeout.
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            // Short slices bring the loop back to the deadline and the process state even when no
            // output comes.
            m_process.waitForReadyRead(50);
            m_all += QString::fromUtf8(m_process.readAllStandardOutput());
        }
        m_from = m_all.indexOf(text, m_from) + text.size();
        return true;
    }
    const QString& all() const { return m_all; }

private:
    QProcess& m_process;
    QString m_all;
    // End of the last match in m_all; the text before it stays for failure messages but is not
    // searched.
    qsizetype m_from = 0;
};

// The database read with plain SQL, apart from the code that wrote it.
class Db {
public:
    explicit Db(const QString& path)
    {
        // A named connection stays apart from Qt's default one. The name is fixed, so two Db
        // objects must not be alive at the same time.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~Db()
    {
        m_db.close();
        // Qt wants no handle left on a connection when it is removed, so the member is replaced by
        // an empty one first. The queries in rows() are local and already gone.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
    // Gives the values in the order of the SELECT, which is how the tests index them. A failing
    // statement is recorded as a test failure and yields an empty list, so callers check the size
    // before indexing.
    QList<QVariantList> rows(const QString& sql)
    {
        QList<QVariantList> out;
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }
    // The first column of the first row. No row and an SQL NULL both come back as a null QVariant.
    QVariant one(const QString& sql)
    {
        const QList<QVariantList> r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().first();
    }

private:
    QSqlDatabase m_db;
};

// Sets up a bench in a temporary folder: a profile, a database path and a link that stands for the
// serial port. plugIn() puts a simulated module behind the link and batchArgs() builds the command
// line for it. The tests change modules by ending one simulator and starting the next on the same
// link while the batch keeps its port name.
class CtlBatch : public ::testing::Test {
protected:
    CtlBatch() : ctl(dir.path())
    {
        // The local QFile is closed, and so flushed, when the constructor ends, before a batch
        // reads the profile.
        QFile f(profilePath());
        f.open(QIODevice::WriteOnly);
        f.write(kProfile);
    }
    QString profilePath() const { return dir.filePath(QStringLiteral("line-a.json")); }
    QString dbPath() const { return dir.filePath(QStringLiteral("units.sqlite")); }
    QString link() const { return dir.filePath(QStringLiteral("module")); }

    // A new module at the factory line, on the bench's port.
    std::unique_ptr<SimProcess> plugIn(const char* id, QStringList extra = {})
    {
        auto sim = std::make_unique<SimProcess>();
        const bool started =
            sim->start(QStringList{"--link", link(), "--id", QLatin1String(id), "--no-drift"} + extra);
        // Not fatal, as the function returns a value; the simulator is handed back even if it did
        // not start.
        EXPECT_TRUE(started) << sim->errorString().toStdString();
        return sim;
    }
    QStringList batchArgs(QStringList extra = {}) const
    {
        return QStringList{"batch", profilePath(), "--db", dbPath(), "--port", link(), "--wait", "3"} + extra;
    }

    // Declared before ctl because the constructor passes dir.path() to ctl, and members are
    // initialised in the order of declaration.
    QTemporaryDir dir;
    CtlRun ctl;
};

// One batch process meets a good module, one that falls silent and one whose offset register does
// not change. The verdicts are then compared in three places: the output, the database and the CSV
// report.
TEST_F(CtlBatch, ThreeUnitsInARowEachRecordedWithItsVerdict)
{
    const QString csv = dir.filePath(QStringLiteral("batch.csv"));
    ctl.start(batchArgs({"--operator", "zhang", "--bench", "B2", "--csv", csv}));
    OutputWatch out(ctl.process());
    // Presses Enter for unit n once its prompt has appeared, so the module must be plugged in
    // before this is called. A failed wait leaves the lambda, not the test.
    auto next = [&](int n) {
        ASSERT_TRUE(out.waitFor(QStringLiteral("connect unit %1").arg(n))) << out.all().toStdString();
        ctl.process().write("\n");
    };

    std::unique_ptr<SimProcess> sim = plugIn("0x1001");
    next(1);
    ASSERT_TRUE(out.waitFor(QStringLiteral("unit 1: PASS, ID 4097 (0x1001)"))) << out.all().toStdString();
    // The old simulator must be gone before the next plugIn(). In the assignment alone the new one
    // would start first, while the old one still held the link.
    sim.reset();

    sim = plugIn("0x1002");
    // The module stops answering after two writes, so the unit fails while writing and does not
    // get as far as the read-back. Its read_back value is expected to be NULL further down.
    ASSERT_EQ(sim->command("mute-after-writes 2"), QStringLiteral("ok mute-after-writes 2"));
    next(2);
    ASSERT_TRUE(out.waitFor(QStringLiteral("unit 2: FAIL at write: address"))) << out.all().toStdString();
    sim.reset();

    sim = plugIn("0x1003");
    // The write is answered but the register keeps its old value, so only the comparison at
    // read-back can find the fault.
    ASSERT_EQ(sim->command("stuck 0x01F4"), QStringLiteral("ok stuck 0x01F4"));
    next(3);
    ASSERT_TRUE(out.waitFor(QStringLiteral("unit 3: FAIL at read-back: offset1"))) << out.all().toStdString();
    // The failures did not stop the batch: it asks for the next unit.
    ASSERT_TRUE(out.waitFor(QStringLiteral("connect unit 4")));
    ctl.process().write("q\n");
    const CtlRun::Result r = ctl.finish();
    // Failed units do not make the batch itself fail: ended with q, it exits with 0. The yield is
    // 1 of 3, 33.3 %.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("3 units, 1 passed, 2 failed, yield 33.3 %")))
        << r.out.toStdString();

    Db db(dbPath());
    const QList<QVariantList> units =
        db.rows(QStringLiteral("SELECT module_id, verdict, failed_step, reason, operator, bench, "
                               "profile_name, length(profile_sha256)"
                               " FROM units ORDER BY id"));
    // Fatal, because the lines below index three rows. Ordering by id gives the order in which the
    // units were run.
    ASSERT_EQ(units.size(), 3);
    EXPECT_EQ(units[0][0].toInt(), 0x1001);
    EXPECT_EQ(units[0][1].toString(), QStringLiteral("PASS"));
    EXPECT_TRUE(units[0][2].isNull());
    EXPECT_EQ(units[1][1].toString(), QStringLiteral("FAIL"));
    EXPECT_EQ(units[1][2].toString(), QStringLiteral("write"));
    EXPECT_TRUE(units[1][3].toString().contains(QLatin1String("no reply")))
        << units[1][3].toString().toStdString();
    EXPECT_EQ(units[2][2].toString(), QStringLiteral("read-back"));
    EXPECT_EQ(units[2][0].toInt(), 0x1003);
    for (const QVariantList& u : units) {
        EXPECT_EQ(u[4].toString(), QStringLiteral("zhang"));
        EXPECT_EQ(u[5].toString(), QStringLiteral("B2"));
        EXPECT_EQ(u[6].toString(), QStringLiteral("line A"));
        // A SHA-256 written in hex has 64 digits.
        EXPECT_EQ(u[7].toInt(), 64);
    }
    // Before, written and read back: the good unit took the offset, the stuck one kept its old value.
    const QString offset = QStringLiteral(
        "SELECT before, written, read_back FROM unit_values WHERE param = 'offset1' AND unit_id = %1");
    // The database is new, so the units have the ids 1 to 3 in the order they were run; 3 is the
    // stuck one.
    const QList<QVariantList> good = db.rows(offset.arg(1));
    ASSERT_EQ(good.size(), 1);
    EXPECT_DOUBLE_EQ(good[0][0].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(good[0][1].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(good[0][2].toDouble(), 0.5);
    const QList<QVariantList> stuck = db.rows(offset.arg(3));
    ASSERT_EQ(stuck.size(), 1);
    EXPECT_DOUBLE_EQ(stuck[0][2].toDouble(), 0.0);
    EXPECT_TRUE(
        db.one(QStringLiteral("SELECT read_back FROM unit_values WHERE unit_id = 2 AND param = 'offset1'"))
            .isNull());
    EXPECT_EQ(
        db.one(QStringLiteral("SELECT pass FROM unit_checks WHERE unit_id = 1 AND param = 'ch1'")).toInt(),
        1);

    // The report: a header and a row a unit, verdicts in order.
    QFile report(csv);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = report.readAll().trimmed().split('\n');
    // The header and three units; trimmed() has removed the last newline, which would otherwise
    // split off an empty line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("unit,time,operator,bench,profile,profile_sha256,module_id,verdict"));
    EXPECT_TRUE(lines[1].contains(",0x1001,PASS,,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(",0x1002,FAIL,write,")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(",0x1003,FAIL,read-back,")) << lines[3].toStdString();
}

// With --once the exit status carries the unit's verdict: 0 for a pass, 2 when no module answers,
// 4 when the read-back differs.
TEST_F(CtlBatch, OnceExitsWithTheUnitsVerdict)
{
    std::unique_ptr<SimProcess> sim = plugIn("0x2001");
    const CtlRun::Result pass = ctl.run(batchArgs({"--once"}));
    EXPECT_EQ(pass.exitCode, 0) << pass.out.toStdString() << pass.err.toStdString();
    EXPECT_TRUE(pass.out.contains(QLatin1String("unit 1: PASS"))) << pass.out.toStdString();
    EXPECT_FALSE(pass.out.contains(QLatin1String("connect unit"))) << "no prompt with --once";
    // The module is at station 7 and 19200 now; at the factory line nothing answers.
    const CtlRun::Result none = ctl.run(batchArgs({"--once", "--wait", "1"}));
    EXPECT_EQ(none.exitCode, 2) << none.out.toStdString();
    EXPECT_TRUE(none.out.contains(QLatin1String("FAIL at wait"))) << none.out.toStdString();
    // Another module with an ID already recorded: flagged, and its stuck offset fails the read-back.
    sim.reset();
    // A new simulator process is back at the factory line, so the batch finds it although the
    // first module was moved to station 7.
    sim = plugIn("0x2001");
    ASSERT_EQ(sim->command("stuck 0x01F4"), QStringLiteral("ok stuck 0x01F4"));
    const CtlRun::Result differs = ctl.run(batchArgs({"--once"}));
    EXPECT_EQ(differs.exitCode, 4) << differs.out.toStdString();
    EXPECT_TRUE(differs.out.contains(QLatin1String("(ID seen before)"))) << differs.out.toStdString();
}

TEST_F(CtlBatch, ADumpOfAConfiguredModuleIsAProfileAsItStands)
{
    std::unique_ptr<SimProcess> sim = plugIn("0x5001");
    ASSERT_EQ(ctl.run(batchArgs({"--once"})).exitCode, 0);
    // The line is given in full because the batch has just moved the module to the profile's 19200
    // and station 7.
    const CtlRun::Result dump = ctl.run({"dump", "--port", link(), "--baud", "19200", "--address", "7"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QString dumped = dir.filePath(QStringLiteral("dumped.json"));
    QFile f(dumped);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dump.out.toUtf8());
    f.close();
    sim.reset();
    sim = plugIn("0x5002"); // a new module at the factory line
    const CtlRun::Result r =
        ctl.run({"batch", dumped, "--db", dbPath(), "--port", link(), "--once", "--wait", "3"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("target 19200 8N1 station 7"))) << r.out.toStdString();
    Db db(dbPath());
    // 20482 is 0x5002. The profile name expected here is the dump's file name without its ending.
    EXPECT_EQ(db.one(QStringLiteral("SELECT profile_name FROM units WHERE module_id = 20482")).toString(),
              QStringLiteral("dumped"));
    // Unit 2, because the module that was dumped is unit 1 in the same database.
    EXPECT_DOUBLE_EQ(
        db.one(QStringLiteral("SELECT read_back FROM unit_values WHERE unit_id = 2 AND param = 'offset1'"))
            .toDouble(),
        0.5);
}

// Records one whole unit, kills the batch with SIGKILL in the middle of the next, and expects the
// database to hold the first unit and no trace of the second.
TEST_F(CtlBatch, AKillMidUnitLeavesTheDatabaseWhole)
{
    {
        // The inner block ends this simulator before the slow one takes over the link.
        std::unique_ptr<SimProcess> sim = plugIn("0x3001");
        ASSERT_EQ(ctl.run(batchArgs({"--once"})).exitCode, 0);
    }
    // The delay on each reply stretches the unit, so that the kill lands while it is still
    // writing.
    std::unique_ptr<SimProcess> slow = plugIn("0x3002", {"--delay-ms", "150"});
    ctl.start(batchArgs({"--once"}));
    OutputWatch out(ctl.process());
    ASSERT_TRUE(out.waitFor(QStringLiteral("unit 1: write b1"))) << out.all().toStdString();
    ::kill(pid_t(ctl.process().processId()), SIGKILL);
    ctl.finish();

    Db db(dbPath());
    EXPECT_EQ(db.one(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(db.one(QStringLiteral("SELECT COUNT(*) FROM units")).toInt(), 1);
    EXPECT_EQ(db.one(QStringLiteral("SELECT module_id FROM units")).toInt(), 0x3001);
    // Values without a unit would mean that a part of the killed unit had been stored.
    EXPECT_EQ(
        db.one(QStringLiteral("SELECT COUNT(*) FROM unit_values WHERE unit_id NOT IN (SELECT id FROM units)"))
            .toInt(),
        0);
    // Eight values are those of the first unit; a larger count would include some of the second.
    EXPECT_EQ(db.one(QStringLiteral("SELECT COUNT(*) FROM unit_values")).toInt(), 8);
}

TEST_F(CtlBatch, ADatabaseThatCannotHoldRowsIsRefusedBeforeTheFirstUnit)
{
    // 8192 bytes of 'n' do not start with SQLite's file header, so the file opens but is refused
    // as a database. The other case is a folder.
    QFile notADatabase(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write(QByteArray(8192, 'n'));
    notADatabase.close();
    const QString requests = dir.filePath(QStringLiteral("requests.log"));
    // The simulator logs the requests it gets, which lets the end of the test show that the batch
    // stopped before it used the line.
    std::unique_ptr<SimProcess> sim = plugIn("0x4001", {"--log", requests});
    for (const QString& db : {dir.path(), notADatabase.fileName()}) {
        QStringList args{"batch", profilePath(), "--db", db, "--port", link(), "--once"};
        const CtlRun::Result r = ctl.run(args);
        EXPECT_EQ(r.exitCode, 1) << db.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("no unit started"))) << r.err.toStdString();
    }
    // A bad profile value is refused at load, before the database and the line.
    QFile bad(dir.filePath(QStringLiteral("bad.json")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(R"({"parameters": {"offset1": 20}})");
    bad.close();
    const CtlRun::Result r = ctl.run({"batch", bad.fileName(), "--db", dbPath(), "--port", link(), "--once"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("offset1"))) << r.err.toStdString();
    // The loop above used other paths, so a file here could only come from the run with the bad
    // profile.
    EXPECT_FALSE(QFile::exists(dbPath()));
    QFile log(requests);
    // A log that was not created and an empty one mean the same: no request.
    EXPECT_TRUE(!log.exists() || log.size() == 0) << "no request reached the module";
}

// The disk fills between two units: the unit that could not be recorded is a failure in the summary, the
// yield and the exit status, and the batch ends there, before it asks for the next module.
TEST_F(CtlBatch, AFullDiskStopsTheBatchAtTheFirstUnitItCouldNotRecord)
{
    // Only the database lies on the small disk. The profile and the link stay in dir, so filling
    // the disk touches nothing but the recording.
    SmallDisk disk(512 * 1024);
    ASSERT_TRUE(disk.isMounted()) << disk.why().toStdString();
    const QString db = disk.filePath(QStringLiteral("units.sqlite"));
    std::unique_ptr<SimProcess> sim = plugIn("0x6001");
    ctl.start({"batch", profilePath(), "--db", db, "--port", link(), "--wait", "1"});
    OutputWatch out(ctl.process());
    ASSERT_TRUE(out.waitFor(QStringLiteral("connect unit 1"))) << out.all().toStdString();
    ctl.process().write("\n");
    ASSERT_TRUE(out.waitFor(QStringLiteral("unit 1: PASS"))) << out.all().toStdString();
    ASSERT_TRUE(out.waitFor(QStringLiteral("connect unit 2"))) << out.all().toStdString();
    // Filled after the prompt for unit 2, when unit 1 is already recorded. Filling it earlier
    // could fail the wrong unit.
    ASSERT_TRUE(disk.fillLeaving(0));
    // Enter pressed for more units than can come: only the one that failed may be run.
    ctl.process().write("\n\n\n");
    const CtlRun::Result r = ctl.finish();
    // The watcher has already taken part of the output from the process, so the whole text is its
    // part followed by what finish() returns.
    const QString all = out.all() + r.out;
    EXPECT_EQ(r.exitCode, 8) << all.toStdString() << r.err.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("unit 2: FAIL at record: not recorded"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QLatin1String("connect unit 3"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QLatin1String("unit 3:"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("2 units, 1 passed, 1 failed, yield 50.0 %")))
        << all.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("batch stopped: a unit could not be recorded")))
        << r.err.toStdString();
    // Space is freed before the database is opened again, since SQLite may first have to roll back
    // a journal left by the failed write.
    disk.empty();
    Db check(db);
    EXPECT_EQ(check.one(QStringLiteral("SELECT COUNT(*) FROM units")).toInt(), 1);
}

// A CSV target that cannot take the report is refused before any module is touched, as the database is;
// a device is never replaced by a regular file.
TEST_F(CtlBatch, ACsvThatCannotBeWrittenIsRefusedBeforeTheFirstUnit)
{
    const QString requests = dir.filePath(QStringLiteral("requests.log"));
    std::unique_ptr<SimProcess> sim = plugIn("0x7001", {"--log", requests});
    // On Linux /dev/full can be opened, but each write to it fails for lack of space, so a check
    // that merely opens the target would let it through.
    const struct {
        const char* name;
        QString csv;
        const char* reason;
    } rows[] = {
        {"the full device", QStringLiteral("/dev/full"), "no space left on device"},
        {"a folder", dir.path(), "it is a folder"},
    };
    for (const auto& row : rows) {
        const CtlRun::Result r = ctl.run(batchArgs({"--once", "--csv", row.csv}));
        EXPECT_EQ(r.exitCode, 1) << row.name << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(row.reason))) << row.name << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("no unit started"))) << row.name << r.err.toStdString();
    }
    QFile log(requests);
    EXPECT_TRUE(!log.exists() || log.size() == 0) << "a request reached the module";
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/full")).exists());
    // Writing a new file and renaming it over the target would leave a regular file here, so the
    // device has to be there still and be no regular file.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()) << "/dev/full became a regular file";
}

} // namespace
