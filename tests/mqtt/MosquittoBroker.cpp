#include "tests/mqtt/MosquittoBroker.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

constexpr int kPortAttempts = 5;
constexpr int kStopTimeoutMs = 5000;

} // namespace

MosquittoBroker::MosquittoBroker()
{
    m_process.setProgram(program());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Should the test die, the broker goes with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

MosquittoBroker::~MosquittoBroker()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
    }
}

QString MosquittoBroker::program()
{
    const QString onPath =
        QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {"/usr/sbin", "/usr/bin"});
    return onPath.isEmpty() ? QStringLiteral("/usr/sbin/mosquitto") : onPath;
}

quint16 MosquittoBroker::freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

MqttSettings MosquittoBroker::settings() const
{
    MqttSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.benchName = QStringLiteral("bench-test");
    s.topicPrefix = QStringLiteral("plant");
    s.keepAliveSeconds = 5;
    s.reconnectMin = milliseconds(100);
    s.reconnectMax = milliseconds(400);
    return s;
}

bool MosquittoBroker::writeToolSettings(const QString& path, const QString& bench, const QString& topic,
                                        QFileDevice::Permissions permissions) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("[broker]\nurl=mqtt://127.0.0.1:%1\n[publish]\nbench=%2\ntopic=%3\n")
                   .arg(m_port)
                   .arg(bench, topic)
                   .toUtf8());
    file.close();
    return file.error() == QFileDevice::NoError && file.setPermissions(permissions);
}

bool MosquittoBroker::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool MosquittoBroker::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory: %1").arg(m_dir.errorString());
        return false;
    }
    if (m_port != 0)
        return writeConfig() && launch();
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        m_port = freePort();
        if (m_port != 0 && writeConfig() && launch())
            return true;
    }
    m_port = 0;
    return false;
}

bool MosquittoBroker::writeConfig()
{
    QStringList lines{QStringLiteral("listener %1 127.0.0.1").arg(m_port),
                      QStringLiteral("persistence true"),
                      QStringLiteral("persistence_location %1/").arg(m_dir.path()),
                      QStringLiteral("log_dest stdout"),
                      QStringLiteral("log_type error"),
                      QStringLiteral("log_type warning"),
                      QStringLiteral("log_type notice")};
    // Started as root, mosquitto would otherwise become user mosquitto, who may not write here.
    if (::geteuid() == 0)
        lines << QStringLiteral("user root");
    if (m_users.isEmpty()) {
        lines << QStringLiteral("allow_anonymous true");
    } else {
        const QString passwords = m_dir.filePath(QStringLiteral("passwords"));
        QFile::remove(passwords);
        for (const User& user : m_users) {
            QStringList args{QStringLiteral("-b")};
            if (!QFile::exists(passwords))
                args << QStringLiteral("-c");
            args << passwords << user.name << user.password;
            if (QProcess::execute(QStringLiteral("mosquitto_passwd"), args) != 0) {
                m_error = QStringLiteral("mosquitto_passwd failed for %1").arg(user.name);
                return false;
            }
        }
        lines << QStringLiteral("allow_anonymous false") << QStringLiteral("password_file %1").arg(passwords);
    }
    lines << m_extraConfig;
    QFile config(m_dir.filePath(QStringLiteral("mosquitto.conf")));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = config.errorString();
        return false;
    }
    config.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    return true;
}

bool MosquittoBroker::launch()
{
    m_process.setArguments({QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
    m_process.start();
    if (!m_process.waitForStarted(int(kReadyTimeout.count()))) {
        m_error = QStringLiteral("%1 did not start: %2").arg(program(), m_process.errorString());
        return false;
    }
    if (waitUntilListening())
        return true;
    m_error = QStringLiteral("mosquitto on port %1 did not listen: %2")
                  .arg(m_port)
                  .arg(QString::fromLocal8Bit(m_process.readAll()));
    m_process.kill();
    m_process.waitForFinished(kStopTimeoutMs);
    return false;
}

bool MosquittoBroker::waitUntilListening()
{
    const QDeadlineTimer deadline(kReadyTimeout.count());
    while (!deadline.hasExpired() && isRunning()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(100))
            return true;
        // A refused connect returns at once; give the broker a moment before the next try.
        m_process.waitForFinished(20);
    }
    return false;
}

bool MosquittoBroker::stop()
{
    if (!isRunning())
        return true;
    m_process.terminate();
    const bool ended = m_process.waitForFinished(kStopTimeoutMs);
    if (!ended) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
    }
    return ended && m_process.exitStatus() == QProcess::NormalExit;
}
