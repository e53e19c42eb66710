/*
 * Runs mosquitto_sub as a child process and turns its output into a list of received messages for
 * tests to check. start() waits until the subscription is acknowledged, so a message published
 * afterwards is not missed. readLines() fills the list whenever output arrives, which needs a
 * running event loop; the wait methods provide one through qWaitFor().
 */
#include "tests/mqtt/SubscriberProcess.h"

#include <QCoreApplication>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Must match the start of the -F format in start(), or no message is recognised.
const QByteArray kMarker = QByteArrayLiteral("MSG ");

} // namespace

SubscriberProcess::SubscriberProcess()
{
    // Line-buffered: mosquitto_sub flushes its output after a message but not after its debug lines.
    m_process.setProgram(QStringLiteral("stdbuf"));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program starts: the kernel then sends it SIGTERM if the test
    // process dies without reaching the destructor.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QObject::connect(&m_process, &QProcess::readyRead, [this] { readLines(); });
}

SubscriberProcess::~SubscriberProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool SubscriberProcess::start(quint16 port, const QString& pattern, const QStringList& extraArguments,
                              std::chrono::milliseconds timeout)
{
    // -c asks for a session that outlives the connection and is kept under the client id. A random
    // id avoids picking up an old session or pushing out another subscriber.
    const QString id = QStringLiteral("witness-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // -d for the SUBACK line that says the subscription stands; messages behind a marker of their own.
    m_process.setArguments(QStringList{"-oL", "mosquitto_sub", "-h", "127.0.0.1", "-p", QString::number(port),
                                       "-t", pattern, "-q", "1", "-c", "-i", id, "-d", "-F", "MSG %r %t %p"} +
                           extraArguments);
    m_process.start();
    // Also stops waiting when the process ends, for instance if it cannot be started; m_subscribed
    // then decides the result.
    return QTest::qWaitFor([this] { return m_subscribed || m_process.state() == QProcess::NotRunning; },
                           int(timeout.count())) &&
           m_subscribed;
}

void SubscriberProcess::readLines()
{
    // Output arrives in arbitrary pieces, so an unfinished line stays in m_pending until its
    // newline comes.
    m_pending += m_process.readAll();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        m_log += QString::fromUtf8(line) + QLatin1Char('\n');
        if (line.contains("received SUBACK"))
            m_subscribed = true;
        if (!line.startsWith(kMarker))
            continue;
        // "MSG <retained> <topic> <payload>": topics here hold no spaces, payloads may.
        const QByteArray rest = line.mid(kMarker.size());
        // The search starts behind the retained digit and its space. For "1 plant/x 42" topicEnd
        // is 9, which gives the topic "plant/x" and the payload "42".
        const qsizetype topicEnd = rest.indexOf(' ', 2);
        Message message;
        message.retained = rest.startsWith('1');
        message.topic = rest.mid(2, topicEnd < 0 ? -1 : topicEnd - 2);
        message.payload = topicEnd < 0 ? QByteArray() : rest.mid(topicEnd + 1);
        m_messages << message;
    }
}

// Counts all messages since the process began, not just those arriving during the wait.
bool SubscriberProcess::waitForMessages(int count, std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor([&] { return m_messages.size() >= count; }, int(timeout.count()));
}

bool SubscriberProcess::waitFor(const QByteArray& topic, const QByteArray& payload,
                                std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor(
        [&] {
            return std::any_of(m_messages.begin(), m_messages.end(),
                               [&](const Message& m) { return m.topic == topic && m.payload == payload; });
        },
        int(timeout.count()));
}

QList<SubscriberProcess::Message> SubscriberProcess::messages()
{
    return m_messages;
}

QList<SubscriberProcess::Message> SubscriberProcess::messagesOn(const QByteArray& topic)
{
    QList<Message> on;
    for (const Message& m : m_messages) {
        if (m.topic == topic)
            on << m;
    }
    return on;
}
