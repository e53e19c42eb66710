#include "tests/ctl/CtlRun.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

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
    env.remove(QStringLiteral("KT70_SETTINGS_NAME"));
    if (m_adjust)
        m_adjust(env);
    m_process.setProcessEnvironment(env);
    m_process.start(program(), arguments);
    m_process.waitForStarted(int(kTimeout.count()));
}

CtlRun::Result CtlRun::finish(std::chrono::milliseconds timeout)
{
    Result r;
    r.finished = m_process.waitForFinished(int(timeout.count()));
    if (!r.finished) {
        m_process.kill();
        m_process.waitForFinished();
    }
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
