/*
 * Runs the simulator as a child process and talks to it over its standard streams. start() gives
 * it a private port directory and reads its first output line into the fields the getters return.
 * Later output is read through nextAck(), which command() uses after writing its line. Ending the
 * process is a SIGTERM with a bounded wait, and SIGKILL when that is not enough.
 */
#include "tests/support/SimProcess.h"

#include "sim/ReadyLine.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

using namespace std::chrono;

SimProcess::SimProcess()
{
    m_process.setProgram(program());
    // Should the test itself die, the simulator follows it instead of holding its link for ever.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

SimProcess::~SimProcess()
{
    kill();
}

QString SimProcess::program()
{
    return QStringLiteral(KT70_SIM_PATH);
}

bool SimProcess::start(const QStringList& arguments, milliseconds readyTimeout)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory: %1").arg(m_dir.errorString());
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Changes the child's environment only; the test process has to set the variable for itself.
    env.insert(QStringLiteral("KT70_PORT_DIR"), m_dir.path());
    m_process.setProcessEnvironment(env);
    m_process.setArguments(arguments);
    m_process.start();
    // This wait and the one for the ready line each get the whole readyTimeout, so with 5000 ms a
    // failing start can take 10 s before kill().
    if (!m_process.waitForStarted(int(readyTimeout.count()))) {
        m_error = QStringLiteral("%1 did not start: %2").arg(program(), m_process.errorString());
        return false;
    }
    if (waitForReadyLine(readyTimeout))
        return true;
    kill();
    return false;
}

bool SimProcess::waitForReadyLine(milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout.count());
    // Ends early when the process dies; a line it left in the buffer still counts.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    if (!m_process.canReadLine()) {
        m_error = QStringLiteral("no ready line from kt70sim %1 within %2 ms; stderr: %3")
                      .arg(m_process.arguments().join(QLatin1Char(' ')))
                      .arg(timeout.count())
                      .arg(QString::fromLocal8Bit(m_process.readAllStandardError()));
        return false;
    }
    m_readyLine = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    const std::optional<ReadyLine> ready = ReadyLine::parse(m_readyLine);
    if (!ready) {
        m_error = QStringLiteral("unexpected first line from kt70sim: \"%1\"").arg(m_readyLine);
        return false;
    }
    m_com = ready->com;
    m_device = ready->device;
    m_link = ready->link;
    m_baud = ready->line.baud;
    m_station = ready->station;
    m_addresses = ReadyLine::addressesIn(m_readyLine);
    m_stations.clear();
    // A ready line without a list stands for its one station, so stations() is not empty after a
    // successful start.
    for (quint16 s : ready->stations.isEmpty() ? QList<quint16>{ready->station} : ready->stations)
        m_stations << int(s);
    return true;
}

QString SimProcess::address(const QString& scheme) const
{
    for (const QString& a : m_addresses) {
        if (a.startsWith(scheme + QLatin1String("://")))
            return a;
    }
    return {};
}

// Returns the oldest acknowledgement not yet read, so one left over from an earlier command would
// be taken for this one's.
QString SimProcess::command(const QString& line, milliseconds timeout)
{
    if (!isRunning())
        return {};
    m_process.write(line.toUtf8() + '\n');
    m_process.waitForBytesWritten(int(timeout.count()));
    return nextAck(timeout);
}

// Buffered lines are read before the deadline and the state are looked at, so a reply sent just
// before the process ended is still found. Lines that start with neither "ok" nor "error" are
// dropped.
QString SimProcess::nextAck(milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout.count());
    for (;;) {
        while (m_process.canReadLine()) {
            const QString reply = QString::fromUtf8(m_process.readLine()).trimmed();
            if (reply.startsWith(QLatin1String("ok")) || reply.startsWith(QLatin1String("error")))
                return reply;
        }
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return {};
        m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
}

void SimProcess::signal(int signalNumber)
{
    // processId() is 0 when nothing runs, and kill() with pid 0 would signal the test's own
    // process group.
    if (isRunning())
        ::kill(pid_t(m_process.processId()), signalNumber);
}

bool SimProcess::waitForFinished(milliseconds timeout)
{
    // QProcess::waitForFinished() gives false for a process that has already ended, so the state
    // is asked first.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(int(timeout.count()));
}

// When SIGTERM is not answered in time, kill() sends it again, waits kStopTimeout and then uses
// SIGKILL; the result is false even if the process ends during that.
bool SimProcess::stop(milliseconds timeout)
{
    if (!isRunning())
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    signal(SIGTERM);
    if (!waitForFinished(timeout)) {
        kill();
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void SimProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    signal(SIGTERM);
    if (!m_process.waitForFinished(int(kStopTimeout.count()))) {
        m_process.kill();
        m_process.waitForFinished(int(kStopTimeout.count()));
    }
}

bool SimProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

qint64 SimProcess::processId() const
{
    return m_process.processId();
}

int SimProcess::exitCode() const
{
    return m_process.exitCode();
}

QString SimProcess::errorString() const
{
    return m_error;
}

milliseconds SimProcess::cpuTime() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId()));
    if (!isRunning() || !stat.open(QIODevice::ReadOnly))
        return milliseconds(-1);
    // Fields after the command name, which is in parentheses and may hold blanks: state is field 3,
    // utime field 14 and stime field 15.
    const QByteArray text = stat.readAll();
    // The last parenthesis ends the name even when the name holds one itself. Two characters on,
    // index 0 is field 3, which puts utime at 11 and stime at 12.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    constexpr int kUtime = 14 - 3, kStime = 15 - 3;
    if (fields.size() <= kStime)
        return milliseconds(-1);
    const qint64 ticks = fields[kUtime].toLongLong() + fields[kStime].toLongLong();
    // Multiplied before dividing, to keep parts of a second: 25 ticks at 100 a second are 250 ms.
    return milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}
