// kt70ctl, the built binary, under faults an ordinary machine meets: a second run by a user who is not
// root, a FIFO given as a file, output that cannot be written.
#include "tests/ctl/CtlRun.h"
#include "tests/support/SimProcess.h"
#include "tests/support/SmallDisk.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::string describeRun(const CtlRun::Result& r)
{
    // The last two texts go in through one arg() call, so a percent sign with a digit in the
    // captured stdout is not taken for the place of stderr.
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

class CtlFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with ctl still
        // null.
        ASSERT_TRUE(sim.start({"--com", "4", "--no-drift"})) << qPrintable(sim.errorString());
        ctl = std::make_unique<CtlRun>(sim.overrideDir());
    }
    QStringList port() const { return {QStringLiteral("--port"), sim.devicePath()}; }

    // Waits, bounded, until the running command has shown `rows` poll rows on stdout.
    bool waitForRows(int rows, QString* out)
    {
        QProcess& p = ctl->process();
        // qWaitFor keeps the event loop turning, which QProcess needs to collect output. What is
        // read here is gone from the process, so it is appended to `out` and the caller must keep
        // it. The wait gives up with false after five seconds.
        return QTest::qWaitFor(
            [&] {
                *out += QString::fromUtf8(p.readAllStandardOutput());
                // The heading line counts as a newline too, hence "more than": for rows = 2 the
                // third newline ends the wait, one heading and two rows.
                return out->count(QLatin1Char('\n')) > rows;
            },
            5000);
    }

    SimProcess sim;
    // Declared after sim, so it is destroyed first, while the simulator still exists.
    std::unique_ptr<CtlRun> ctl;
};

// kt70ctl where an ordinary user may run it: the build folder may sit below one only root enters.
QString programForAnyone()
{
    // Static, so the folder and the copy in it last until the test program exits and the copying
    // is done once for all calls.
    static QTemporaryDir dir;
    static const QString copy = [] {
        const QString path = dir.filePath(QStringLiteral("kt70ctl"));
        // The steps run in order and stop at the first that fails. The folder needs its mode
        // changed because QTemporaryDir creates it for its owner alone, and another user could not
        // reach the copy inside.
        const bool ready =
            QFile::copy(CtlRun::program(), path) &&
            ::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0 &&
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
        return ready ? path : CtlRun::program();
    }();
    return copy;
}

// The same read as a user who is not root: the exclusive-use flag lets root through whatever
// happened before, so only an ordinary user shows a port left marked.
CtlRun::Result readAsNobody(const QString& device)
{
    QProcess p;
    // setpriv changes the user and then becomes kt70ctl in the same process, so the exit code and
    // output read below are those of kt70ctl. Changing to another user needs the tests to run with
    // that privilege.
    p.start(QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
             QStringLiteral("--clear-groups"), programForAnyone(), QStringLiteral("read"),
             QStringLiteral("ch1"), QStringLiteral("--port"), device});
    CtlRun::Result r;
    r.finished = p.waitForFinished(int(CtlRun::kTimeout.count()));
    // A process ended by a signal has no exit code of its own; -1 keeps it from passing for a
    // success.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST_F(CtlFaults, AnOrdinaryUserOpensThePortAfterEveryWayTheLastCommandEnded)
{
    // The ordinary user may use the simulator's terminal, as a member of dialout would.
    ASSERT_EQ(::chmod(QFile::encodeName(sim.devicePath()).constData(), 0666), 0);
    // A first read before any other command: if this one fails, the cause is the setup and not a
    // port left marked, which is what the later reads look for.
    const CtlRun::Result before = readAsNobody(sim.devicePath());
    ASSERT_EQ(before.exitCode, 0) << "the user cannot run kt70ctl at all: " << describeRun(before);

    const struct {
        const char* name;
        int signal; // 0: the command ends by itself
    } rows[] = {
        {"a read that ended", 0},
        {"a monitor stopped by SIGTERM", SIGTERM},
        {"a monitor stopped by Ctrl-C", SIGINT},
        {"a monitor whose terminal hung up", SIGHUP},
        {"a monitor whose reader went away", SIGPIPE},
    };
    for (const auto& row : rows) {
        if (row.signal == 0) {
            const CtlRun::Result r =
                ctl->run(QStringList{QStringLiteral("read"), QStringLiteral("ch1")} + port());
            ASSERT_EQ(r.exitCode, 0) << row.name << describeRun(r);
        } else {
            ctl->start(
                QStringList{QStringLiteral("monitor"), QStringLiteral("--interval"), QStringLiteral("50ms")} +
                port());
            QString out;
            // Two rows on stdout show that the monitor has the port open and is polling. A signal
            // sent sooner could end it before it had touched the port, and the case would prove
            // nothing.
            ASSERT_TRUE(waitForRows(2, &out)) << row.name << ": " << out.toStdString();
            ::kill(pid_t(ctl->process().processId()), row.signal);
            const CtlRun::Result r = ctl->finish(5s);
            // Only the end is checked, not the exit code, since the point here is the state in
            // which the port is left.
            ASSERT_TRUE(r.finished) << row.name;
        }
        const CtlRun::Result second = readAsNobody(sim.devicePath());
        // Not fatal, so the remaining ways of ending are still tried after one fails.
        EXPECT_EQ(second.exitCode, 0) << "after " << row.name << ": " << describeRun(second);
    }
}

TEST_F(CtlFaults, AFifoWithoutAReaderIsRefusedAtOnceAsCsvAndAsLog)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("rows.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QElapsedTimer took;
    took.start();
    const CtlRun::Result csv =
        ctl->run(QStringList{"monitor", "--count", "2", "--interval", "50ms", "--csv", fifo} + port(), 5s);
    // Opening a FIFO for writing normally blocks until a reader appears, so a plain open would
    // hang here until the five seconds ran out.
    EXPECT_TRUE(csv.finished);
    EXPECT_EQ(csv.exitCode, 1) << describeRun(csv);
    EXPECT_TRUE(csv.err.contains(QLatin1String("no program is reading it"))) << describeRun(csv);

    // The traffic log never stops the polling: it is refused, said once, and the polls go on.
    const CtlRun::Result log =
        ctl->run(QStringList{"monitor", "--count", "3", "--interval", "50ms", "--log", fifo} + port(), 5s);
    EXPECT_TRUE(log.finished);
    EXPECT_EQ(log.exitCode, 0) << describeRun(log);
    // Three polls but one message: the refusal must not be repeated for each poll.
    EXPECT_EQ(log.err.count(QLatin1String("no program is reading it")), 1) << describeRun(log);
    EXPECT_FALSE(log.err.contains(QLatin1String("QIODevice"))) << describeRun(log);
    // One clock over both runs, a tighter limit than the five seconds each of them is allowed.
    EXPECT_LT(took.elapsed(), 8000);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    // Writing to a temporary file and renaming it over the path would leave a regular file here.
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

TEST_F(CtlFaults, AMonitorWritingToAFifoEndsBySigtermWithinASecondItsRowsDelivered)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("rows.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reader must exist before the command starts, or the FIFO is refused as in the test
    // above. O_NONBLOCK lets this open return though there is no writer yet.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ctl->start(QStringList{"monitor", "--interval", "50ms", "--csv", fifo} + port());
    QString out;
    ASSERT_TRUE(waitForRows(3, &out)) << out.toStdString();

    QElapsedTimer took;
    took.start();
    ::kill(pid_t(ctl->process().processId()), SIGTERM);
    const CtlRun::Result r = ctl->finish(1s);
    EXPECT_TRUE(r.finished) << "SIGTERM did not end the command within a second";
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_EQ(r.exitCode, 0) << describeRun(r);
    // `out` holds the rows taken while waiting; r.out adds those printed after that, up to the
    // end.
    out += r.out;

    QByteArray delivered;
    char chunk[4096];
    // Nothing has drained the FIFO until now, so the rows sit in the pipe's buffer. The command
    // has ended and closed its side, so read returns 0 once the buffer is empty.
    for (ssize_t n = 0; (n = ::read(reader, chunk, sizeof chunk)) > 0;)
        delivered.append(chunk, qsizetype(n));
    ::close(reader);
    // mid(1) drops the heading and leaves the poll rows.
    const QStringList shown = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    // Without this, an empty list would pass the loop below unchecked.
    ASSERT_GE(shown.size(), 3);
    for (const QString& row : shown)
        EXPECT_TRUE(delivered.contains(row.toUtf8() + '\n')) << row.toStdString();
}

TEST_F(CtlFaults, OutputThatCannotBeWrittenIsNamedAndTheExitSaysSo)
{
    SmallDisk disk(64 * 1024);
    const struct {
        const char* name;
        QString file;
    } rows[] = {
        {"the full device", QStringLiteral("/dev/full")},
        {"a file on a full disk",
         disk.isMounted() ? disk.filePath(QStringLiteral("profile.json")) : QString()},
    };
    for (const auto& row : rows) {
        // An empty path means the small disk could not be mounted. That is reported as a failure,
        // and the /dev/full case still counts.
        if (row.file.isEmpty()) {
            ADD_FAILURE() << row.name << ": " << disk.why().toStdString();
            continue;
        }
        if (disk.isMounted()) {
            ASSERT_TRUE(disk.fillLeaving(0));
        }
        // Set before the run because QProcess opens the file when it starts the program. Stdout
        // then bypasses the pipe, so the message is looked for on stderr.
        ctl->process().setStandardOutputFile(row.file);
        const CtlRun::Result r = ctl->run(QStringList{"dump"} + port());
        EXPECT_EQ(r.exitCode, 8) << row.name << describeRun(r);
        EXPECT_TRUE(r.err.contains(QLatin1String("cannot write standard output: no space left on device")))
            << row.name << describeRun(r);
    }
    struct stat info {};
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    // The device must still be a character device, not a regular file put in its place.
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// A disk full from the start: the traffic log says so once, in kt70ctl's words, and the polls go on;
// the poll record, which is the command's result, is refused with the reason.
TEST_F(CtlFaults, ADiskFullFromTheStartIsSaidOnceInKt70ctlsWords)
{
    SmallDisk disk(64 * 1024);
    ASSERT_TRUE(disk.isMounted()) << disk.why().toStdString();
    ASSERT_TRUE(disk.fillLeaving(0));
    const CtlRun::Result log = ctl->run(
        QStringList{"monitor", "--count", "4", "--interval", "50ms", "--log", disk.filePath("traffic.log")} +
        port());
    EXPECT_EQ(log.exitCode, 0) << describeRun(log);
    const QStringList lines = log.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four polls, one line about the log.
    EXPECT_EQ(lines.filter(QStringLiteral("traffic log")).size(), 1) << describeRun(log);
    // A warning printed by a library would lack this prefix and be caught here.
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QLatin1String("kt70ctl: "))) << line.toStdString();

    const CtlRun::Result csv = ctl->run(
        QStringList{"monitor", "--count", "2", "--interval", "50ms", "--csv", disk.filePath("rows.csv")} +
        port());
    EXPECT_NE(csv.exitCode, 0) << describeRun(csv);
    EXPECT_TRUE(csv.err.contains(QLatin1String("no space left on device"))) << describeRun(csv);
    // This is Qt's text for a device with no recorded error; seeing it would mean the real reason
    // was lost on the way.
    EXPECT_FALSE(csv.err.contains(QLatin1String("Unknown error"))) << describeRun(csv);
}

} // namespace
