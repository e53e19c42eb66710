// What kt70ctl says when a port cannot be used, and that it says nothing but its own lines.
#include "tests/ctl/CtlRun.h"
#include "tests/support/SimProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Turns a run into one string for failure messages. The two-argument arg() fills %2 and %3 in a
// single pass, so a percent sign and digit in the captured stdout is not taken for a placeholder.
std::string describeRun(const CtlRun::Result& r)
{
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

// Members are destroyed in reverse order, so the runner goes before the simulator whose override
// folder it was given.
class CtlDiagnosis : public ::testing::Test {
protected:
    // The simulator comes first because the runner is built from its override folder. A failed
    // ASSERT here makes GoogleTest skip the test body, which is why the tests can use ctl without
    // a null check.
    void SetUp() override
    {
        ASSERT_TRUE(sim.start({QStringLiteral("--com"), QStringLiteral("4"), QStringLiteral("--no-drift")}))
            << qPrintable(sim.errorString());
        ctl = std::make_unique<CtlRun>(sim.overrideDir());
        ASSERT_TRUE(files.isValid());
    }

    // Asks the simulator for its number instead of repeating the 4 passed in SetUp.
    QString simPort() const { return QStringLiteral("COM%1").arg(sim.comNumber()); }

    SimProcess sim;
    std::unique_ptr<CtlRun> ctl;
    QTemporaryDir files;
};

// A name that is no serial port was said to be "in use by another program".
TEST_F(CtlDiagnosis, ANameThatIsNoSerialPortIsSaidToBeNone)
{
    const QString file = files.filePath(QStringLiteral("plain.txt"));
    {
        // The inner scope closes the file, and so flushes it, before kt70ctl is pointed at it and
        // before its content is compared at the end.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a terminal\n");
    }
    const QString fifo = files.filePath(QStringLiteral("fifo"));
    // mkfifo takes a native byte path, hence encodeName. Mode 0600 lets the owner read and write,
    // so permissions are not what stops the port from opening.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Four paths that exist but are no serial line. The null device is a character device, as a
    // real port is, so telling them apart takes more than a look at the file type.
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"the null device", QStringLiteral("/dev/null")},
        {"a regular file", file},
        {"a FIFO", fifo},
        {"a folder", files.path()},
    };
    for (const auto& c : cases) {
        // Three commands for each path, so twelve runs besides the detect runs below. The
        // arguments are complete and valid, which leaves the port as the reason to fail.
        for (const QStringList& command :
             {QStringList{QStringLiteral("read"), QStringLiteral("ch1")},
              QStringList{QStringLiteral("raw"), QStringLiteral("01 03 00 28 00 01")},
              QStringList{QStringLiteral("monitor"), QStringLiteral("--count"), QStringLiteral("1")}}) {
            const CtlRun::Result r = ctl->run(command + QStringList{QStringLiteral("--port"), c.path});
            // EXPECT rather than ASSERT, so one failing pair of path and command does not hide the
            // others.
            EXPECT_EQ(r.exitCode, 5) << c.name << " " << command.first().toStdString() << "\n"
                                     << describeRun(r);
            // No line option was given, so the message shows the defaults: 9600 8N1 and station 1.
            EXPECT_TRUE(r.err.contains(
                QStringLiteral("cannot open %1 at 9600 8N1, station 1: not a serial port").arg(c.path)))
                << c.name << "\n"
                << describeRun(r);
        }
        // detect takes its candidates through --ports, and its message carries no line settings,
        // so it is checked apart from the loop above.
        const CtlRun::Result detect = ctl->run({QStringLiteral("detect"), QStringLiteral("--ports"), c.path});
        EXPECT_EQ(detect.exitCode, 5) << c.name << "\n" << describeRun(detect);
        EXPECT_TRUE(detect.err.contains(QStringLiteral("cannot open %1: not a serial port").arg(c.path)))
            << c.name << "\n"
            << describeRun(detect);
    }
    // Read after the last run on this path. An unchanged text shows that the file was neither
    // written to nor truncated.
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "not a terminal\n") << "nothing may be sent into a file";
}

// Every command that opens the port names the process that holds it, as `kt70ctl ports` does.
TEST_F(CtlDiagnosis, ABusyPortNamesItsHolderInEveryCommand)
{
    // A separate process has to hold the port, because the message must give a process number and
    // name that can be compared. Waiting for the helper's first output keeps kt70ctl from running
    // before the helper is up.
    QProcess holder;
    holder.start(QStringLiteral(KT70_PORTHOLDER_PATH), {sim.devicePath()});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    // The expected line in full, with its newline, so nothing may follow the holder's name. Each
    // arg() call replaces the lowest placeholder left: port number, device path, then process
    // number.
    const QString held = QStringLiteral("kt70ctl: COM%1 (%2): busy, held by process %3 kt70_portholder\n")
                             .arg(sim.comNumber())
                             .arg(sim.devicePath())
                             .arg(holder.processId());
    // batch needs a profile it accepts. With a bad one it could stop at the file and not reach the
    // busy port.
    const QString profile = files.filePath(QStringLiteral("profile.json"));
    {
        QFile f(profile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"name": "line A", "parameters": {"offset1": 0.5}})");
    }
    // Each entry is complete except for --port, which the loop appends. A missing or wrong
    // argument would end the run with a usage error instead of exit 5.
    const QStringList commands[] = {
        {QStringLiteral("read"), QStringLiteral("ch1")},
        {QStringLiteral("batch"), profile, QStringLiteral("--db"),
         files.filePath(QStringLiteral("units.sqlite")), QStringLiteral("--once"), QStringLiteral("--wait"),
         QStringLiteral("1")},
        {QStringLiteral("write"), QStringLiteral("offset1=0.5")},
        {QStringLiteral("dump")},
        {QStringLiteral("raw"), QStringLiteral("01 03 00 28 00 01")},
        {QStringLiteral("scan"), QStringLiteral("--stations"), QStringLiteral("1-2")},
        {QStringLiteral("monitor"), QStringLiteral("--count"), QStringLiteral("1")},
        {QStringLiteral("chamber"), QStringLiteral("--stations"), QStringLiteral("1"),
         QStringLiteral("--count"), QStringLiteral("1")},
        {QStringLiteral("calibrate"), QStringLiteral("show"), QStringLiteral("--state"), files.path()},
    };
    for (const QStringList& command : commands) {
        const CtlRun::Result r = ctl->run(command + QStringList{QStringLiteral("--port"), simPort()});
        EXPECT_EQ(r.exitCode, 5) << command.join(QLatin1Char(' ')).toStdString() << "\n" << describeRun(r);
        // Two separate claims are checked: the general reason, and below it the line that names
        // the holder.
        EXPECT_TRUE(r.err.contains(QLatin1String("port in use by another program\n")))
            << command.join(QLatin1Char(' ')).toStdString() << "\n"
            << describeRun(r);
        EXPECT_TRUE(r.err.contains(held)) << command.join(QLatin1Char(' ')).toStdString() << "\n"
                                          << describeRun(r);
    }
    // detect takes --ports instead of --port, so it stands outside the loop, and only the holder's
    // line is checked for it.
    const CtlRun::Result detect = ctl->run({QStringLiteral("detect"), QStringLiteral("--ports"), simPort()});
    EXPECT_TRUE(detect.err.contains(held)) << describeRun(detect);
    // The holder must stay alive until the last run above. Waiting after the kill lets the process
    // end before its QProcess is destroyed.
    holder.kill();
    holder.waitForFinished(5000);
}

// Under cron or ssh Qt finds no XDG_RUNTIME_DIR, no display and no home; a script that reads kt70ctl's
// stderr must see kt70ctl's own lines only.
TEST_F(CtlDiagnosis, StderrHoldsOnlyItsOwnLinesInABareEnvironment)
{
    // Removes variables that a desktop session would set and sets TERM and SHELL to plain values,
    // so the result does not depend on where the tests are started.
    ctl->adjustEnvironment([](QProcessEnvironment& env) {
        for (const char* name : {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "HOME", "QT_QPA_PLATFORM",
                                 "LANG", "LC_ALL", "QT_LOGGING_RULES"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
        env.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
    });
    // Standard input is the null device, so the runs do not inherit the terminal or pipe of the
    // test program.
    ctl->process().setStandardInputFile(QProcess::nullDevice());
    const QStringList port{QStringLiteral("--port"), simPort()};
    // A mix of runs that should work and runs that should fail, such as /dev/null as a port and
    // the rate 96000, since both kinds can write to stderr. Exit codes are not compared here.
    const QStringList runs[] = {
        QStringList{QStringLiteral("read"), QStringLiteral("ch1")} + port,
        QStringList{QStringLiteral("calibrate"), QStringLiteral("show"), QStringLiteral("--state"),
                    files.path()} +
            port,
        QStringList{QStringLiteral("monitor"), QStringLiteral("--count"), QStringLiteral("2"),
                    QStringLiteral("--interval"), QStringLiteral("200ms")} +
            port,
        QStringList{QStringLiteral("read"), QStringLiteral("ch1"), QStringLiteral("--port"),
                    QStringLiteral("/dev/null")},
        QStringList{QStringLiteral("ports")},
        QStringList{QStringLiteral("read"), QStringLiteral("--baud"), QStringLiteral("96000")} + port,
    };
    for (const QStringList& args : runs) {
        const CtlRun::Result r = ctl->run(args);
        // A run that was cut short may have written only part of its stderr, so the lines are
        // judged only when it has finished.
        ASSERT_TRUE(r.finished) << describeRun(r);
        // Blank lines are dropped, and a run with an empty stderr passes because the loop has
        // nothing to check.
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            EXPECT_TRUE(line.startsWith(QLatin1String("kt70ctl: ")))
                << args.join(QLatin1Char(' ')).toStdString() << "\n"
                << describeRun(r);
    }
}

} // namespace
