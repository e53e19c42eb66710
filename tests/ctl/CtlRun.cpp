/*
 * Runs the kt70ctl binary as a child process and collects its exit code and output. start() builds
 * the environment afresh for each run and launches the program directly or under script; finish()
 * waits, kills on timeout and reads both streams. run() and runOnTerminal() do the two in that
 * order.
 */
#include "tests/ctl/CtlRun.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

const QString kScript = QStringLiteral("script");

// One word of a sh command line, whatever it holds.
QString shellWord(const QString& word)
{
    // Inside single quotes sh takes everything literally except the quote itself, so each one
    // closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    return QLatin1Char('\'') + QString(word).replace(QStringLiteral("'"), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

} // namespace

CtlRun::CtlRun(QString portDir) : m_portDir(std::move(portDir)) {}

QString CtlRun::windowSettingsFile() const
{
    return m_config.filePath(QStringLiteral("kt70tool/kt70tool.conf"));
}

QString CtlRun::dataFolder() const
{
    return m_config.filePath(QStringLiteral("data"));
}

QString CtlRun::historyFile() const
{
    return dataFolder() + QStringLiteral("/kt70tool/units.sqlite");
}

QString CtlRun::program()
{
    return QStringLiteral(KT70_CTL_PATH);
}

void CtlRun::start(const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KT70_PORT_DIR"), m_portDir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder());
    // A name inherited from the developer's shell must not reach the child.
    env.remove(QStringLiteral("KT70_SETTINGS_NAME"));
    // Runs last, so a test can override or remove any of the values set above.
    if (m_adjust)
        m_adjust(env);
    m_process.setProcessEnvironment(env);
    if (m_onTerminal) {
        // script -c takes a single string and passes it to a shell, so each word is quoted to
        // arrive unchanged as one argument.
        QStringList words{shellWord(program())};
        for (const QString& a : arguments)
            words << shellWord(a);
        // -e: script's exit code is the command's; /dev/null: no typescript file is kept.
        m_process.start(kScript, {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
                                  words.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
    } else {
        m_process.start(program(), arguments);
    }
    // The result is not checked here: a child that never started shows up in finish() as finished
    // == false.
    m_process.waitForStarted(int(kTimeout.count()));
}

CtlRun::Result CtlRun::finish(std::chrono::milliseconds timeout)
{
    Result r;
    r.finished = m_process.waitForFinished(int(timeout.count()));
    if (!r.finished) {
        m_process.kill();
        // Waits without a limit for the killed child to end, so that its status is settled and its
        // remaining output can be read.
        m_process.waitForFinished();
    }
    // A child ended by a signal, including the kill above, has no meaningful exit code and gives
    // -1.
    r.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    r.out = QString::fromUtf8(m_process.readAllStandardOutput());
    r.err = QString::fromUtf8(m_process.readAllStandardError());
    return r;
}

CtlRun::Result CtlRun::run(const QStringList& arguments, std::chrono::milliseconds timeout)
{
    start(arguments);
    return finish(timeout);
}

bool CtlRun::terminalRunsAvailable()
{
    return !QStandardPaths::findExecutable(kScript).isEmpty();
}

CtlRun::Result CtlRun::runOnTerminal(const QStringList& arguments, std::chrono::milliseconds timeout)
{
    m_onTerminal = true;
    start(arguments);
    // Only start() reads the flag, so it is cleared right after it and a later run() starts
    // without a terminal again.
    m_onTerminal = false;
    return finish(timeout);
}
