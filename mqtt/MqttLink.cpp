/*
 * Runs one MQTT connection from Qt's event loop. open() creates a client, configures it, starts
 * the connect and watches its socket. From then on a ready socket or the timer calls into
 * libmosquitto, whose callbacks queue events through note(), and dispatch() turns these into
 * signals after the library call has returned. A failed step, a broken guard and a lost connection
 * all end in fail(), which tears the link down before it emits failed(). A non-null m_mosq marks
 * the link as open, and the socket and timer handlers do nothing without it.
 */
#include "mqtt/MqttLink.h"

#include "base/Clock.h"
#include "mqtt/BrokerGuard.h"
#include "mqtt/MosquittoLibrary.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

// The result points into text's own buffer. For a temporary it holds until the end of the full
// expression, which is long enough for a call that takes it as an argument but not for a variable
// that keeps it.
const char* orNull(const QByteArray& text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

// MOSQ_ERR_ERRNO only says that the reason is in errno, so this has to run before another call can
// overwrite it.
QString libraryError(const MosquittoLibrary& library, int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromUtf8(library.strerror(rc));
}

} // namespace

MqttLink::MqttLink(Clock& clock, MqttSettings settings, Options options, QObject* parent)
    : QObject(parent), m_clock(clock), m_settings(std::move(settings)), m_options(std::move(options)),
      m_misc(clock.createTimer())
{
    m_misc->setInterval(kMiscIntervalMs);
    connect(m_misc.get(), &Timer::Tick, this, &MqttLink::onMiscTick);
}

MqttLink::~MqttLink()
{
    // teardown() emits nothing, so no slot gets to see a half-destroyed link.
    teardown();
}

void MqttLink::open()
{
    // A connection still in use is dropped without a DISCONNECT and without a signal. Its
    // undelivered events go too, or they would be taken for events of the new client.
    teardown();
    m_events.clear();
    QString missing;
    m_lib = MosquittoLibrary::load(&missing);
    if (!m_lib) {
        fail({MqttError::ConnectFailed, QStringLiteral("MQTT library not loaded: %1").arg(missing)});
        return;
    }
    // The last argument comes back to the callbacks as self. An empty client id is passed as null,
    // which makes libmosquitto generate one; it accepts that only together with a clean session.
    m_mosq = m_lib->create(orNull(m_options.clientId.toUtf8()), m_options.cleanSession, this);
    if (!m_mosq) {
        // mosquitto_new() reports its failure through errno and has no return code, so the
        // matching code is supplied here.
        fail({MqttError::ConnectFailed, libraryError(*m_lib, MOSQ_ERR_ERRNO)});
        return;
    }
    // This has to precede the connect, since the CONNECT packet carries the will and the
    // credentials.
    if (const std::optional<MqttFailure> refused = configure()) {
        fail(*refused);
        return;
    }
    m_openedAt = m_clock.tickCount();
    QByteArray host = m_settings.host.toUtf8();
    int port = m_settings.port;
    // Without TLS every packet of the broker's is looked at before libmosquitto takes it on trust; with
    // TLS the bytes between are sealed, and the broker has proven who it is.
    if (!m_settings.tls) {
        m_guard = new BrokerGuard(m_settings.host, m_settings.port, m_options.maxIncoming, this);
        connect(m_guard, &BrokerGuard::broken, this, &MqttLink::onGuardBroken);
        const quint16 local = m_guard->open();
        if (local == 0) {
            fail({MqttError::ConnectFailed,
                  QStringLiteral("%1: %2").arg(m_settings.brokerUrl(), m_guard->failure())});
            return;
        }
        // libmosquitto now talks to the guard's port on this machine, while the error texts go on
        // naming the real broker.
        host = QByteArrayLiteral("127.0.0.1");
        port = local;
    }
    // Success only means that the attempt is under way: m_connected stays false until the connect
    // callback reports an accepting CONNACK.
    const int rc = m_lib->connectAsync(m_mosq, host.constData(), port, m_settings.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        fail({MqttError::ConnectFailed,
              QStringLiteral("%1: %2").arg(m_settings.brokerUrl(), libraryError(*m_lib, rc))});
        return;
    }
    // The client has a socket to watch only once connectAsync() has succeeded.
    startNotifiers();
    m_misc->setEnabled(true);
}

// Prepares the fresh client and returns the reason if the TLS settings cannot be used, or nothing
// when it is ready to connect. The caller does the tearing down.
std::optional<MqttFailure> MqttLink::configure()
{
    m_lib->connectCallbackSet(m_mosq, &MqttLink::onConnectCallback);
    m_lib->disconnectCallbackSet(m_mosq, &MqttLink::onDisconnectCallback);
    m_lib->publishCallbackSet(m_mosq, &MqttLink::onPublishCallback);
    m_lib->subscribeCallbackSet(m_mosq, &MqttLink::onSubscribeCallback);
    m_lib->messageCallbackSet(m_mosq, &MqttLink::onMessageCallback);
    // At most 100 outgoing QoS 1 messages may be unacknowledged at one time.
    m_lib->intOption(m_mosq, MOSQ_OPT_SEND_MAXIMUM, kMaxInFlight);
    // Small packets leave at once instead of being held back to be merged with later ones.
    m_lib->intOption(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    if (!m_settings.username.isEmpty())
        m_lib->usernamePwSet(m_mosq, m_settings.username.toUtf8().constData(),
                             orNull(m_settings.password.toUtf8()));
    // The will has QoS 1 and is retained, so a subscriber that arrives after the connection died
    // still receives it.
    if (!m_options.willTopic.isEmpty())
        m_lib->willSet(m_mosq, m_options.willTopic.constData(), int(m_options.willPayload.size()),
                       m_options.willPayload.constData(), 1, true);
    if (!m_settings.tls)
        return std::nullopt;
    // The client certificate is handed over by tlsSet(), which this branch does not reach; one
    // given without a CA file is therefore refused and not silently ignored.
    if (m_settings.caFile.isEmpty()) {
        // The system's own certificate authorities vouch for the broker.
        if (!m_settings.certFile.isEmpty())
            return MqttFailure{MqttError::TlsSetup, QStringLiteral("a client certificate needs ca_file")};
        m_lib->intOption(m_mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        return std::nullopt;
    }
    // The nulls stand for a CA directory and a pass phrase callback, neither of which is used.
    // Certificate and key have to be given together or both be left out, otherwise libmosquitto
    // returns an error.
    const int rc =
        m_lib->tlsSet(m_mosq, local(m_settings.caFile).constData(), nullptr,
                      orNull(local(m_settings.certFile)), orNull(local(m_settings.keyFile)), nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
        return MqttFailure{MqttError::TlsSetup,
                           QStringLiteral("%1: %2").arg(m_settings.caFile, libraryError(*m_lib, rc))};
    return std::nullopt;
}

void MqttLink::startNotifiers()
{
    const int fd = m_lib->socket(m_mosq);
    m_read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(m_read, &QSocketNotifier::activated, this, &MqttLink::onReadable);
    connect(m_write, &QSocketNotifier::activated, this, &MqttLink::onWritable);
    syncWriteNotifier();
}

void MqttLink::stopNotifiers()
{
    // The notifiers may be the ones whose signal is running: they go once it has returned.
    for (QSocketNotifier** n : {&m_read, &m_write}) {
        if (*n) {
            (*n)->setEnabled(false);
            (*n)->deleteLater();
            *n = nullptr;
        }
    }
}

void MqttLink::close()
{
    // Only an accepted connection gets a DISCONNECT; an attempt still waiting for its CONNACK is
    // just dropped.
    if (m_mosq && m_connected)
        m_lib->disconnect(m_mosq);
    teardown();
}

void MqttLink::abort()
{
    teardown();
}

// Can run at any stage of open() and more than once, since what may be absent is tested first. The
// order matters: the notifiers stop before their socket closes, and the last bytes pass to the
// guard while client and guard both exist. Queued events are left alone, so callers that must not
// deliver them clear the queue themselves.
void MqttLink::teardown()
{
    stopNotifiers();
    if (m_mosq && m_guard) {
        // libmosquitto's last words go to the broker before the sockets close.
        m_lib->loopWrite(m_mosq, 1);
        m_guard->finish();
    }
    if (m_guard) {
        // Its signal may be the one running.
        m_guard->disconnect(this);
        m_guard->deleteLater();
        m_guard = nullptr;
    }
    m_misc->setEnabled(false);
    m_connected = false;
    if (m_mosq) {
        m_lib->destroy(m_mosq);
        m_mosq = nullptr;
    }
}

// The id returned is the one that published() reports later. Without a connection the message is
// not taken and the result is 0.
int MqttLink::publish(const QByteArray& topic, const QByteArray& payload, bool retain)
{
    if (!m_connected)
        return 0;
    int mid = 0;
    const int rc =
        m_lib->publish(m_mosq, &mid, topic.constData(), int(payload.size()), payload.constData(), 1, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        // fail() emits before it returns, so the slots of failed() have already run when the
        // caller sees this 0.
        fail({MqttError::ConnectionLost, libraryError(*m_lib, rc)});
        return 0;
    }
    // What the socket did not take at once waits inside libmosquitto, and the write notifier has
    // to be on to get it out.
    syncWriteNotifier();
    return mid;
}

// Unlike publish(), a failure here only returns false and leaves the link open. The message id is
// not asked for, as subscribed() carries none.
bool MqttLink::subscribe(const QByteArray& pattern)
{
    if (!m_connected || m_lib->subscribe(m_mosq, nullptr, pattern.constData(), 1) != MOSQ_ERR_SUCCESS)
        return false;
    syncWriteNotifier();
    return true;
}

void MqttLink::onReadable()
{
    if (!m_mosq)
        return;
    const int rc = m_lib->loopRead(m_mosq, 1);
    // The disconnect callback may have noted the end while loopRead() ran; the check keeps one end
    // from being queued twice.
    if (rc != MOSQ_ERR_SUCCESS && !hasEnded())
        note(Event(EventKind::Lost, rc));
    syncWriteNotifier();
    // This comes last because a slot may close, reopen or delete the link.
    dispatch();
}

void MqttLink::onWritable()
{
    if (!m_mosq)
        return;
    const int rc = m_lib->loopWrite(m_mosq, 1);
    if (rc != MOSQ_ERR_SUCCESS && !hasEnded())
        note(Event(EventKind::Lost, rc));
    syncWriteNotifier();
    dispatch();
}

void MqttLink::onMiscTick()
{
    if (!m_mosq)
        return;
    // The unsigned difference survives a wrap of the 32-bit tick count: opened at 4294967000 and
    // now at 9704, it is 296 + 9704 = 10000, which just reaches the limit. The check runs once per
    // timer tick, so the attempt may last up to about a second longer.
    if (!m_connected && qint32(m_clock.tickCount() - m_openedAt) >= kConnectTimeoutMs) {
        fail({MqttError::ConnectFailed, QStringLiteral("%1 sent no CONNACK within %2 ms")
                                            .arg(m_settings.brokerUrl())
                                            .arg(kConnectTimeoutMs)});
        return;
    }
    // Sends the keepalive ping, and notices a broker that stopped answering it.
    const int rc = m_lib->loopMisc(m_mosq);
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN && !hasEnded())
        note(Event(EventKind::Lost, rc));
    syncWriteNotifier();
    dispatch();
}

void MqttLink::onGuardBroken()
{
    // The text is built first because fail() gives up the guard that holds the reason.
    const QString why = QStringLiteral("%1: %2").arg(m_settings.brokerUrl(), m_guard->failure());
    const bool accepted = m_connected || m_guard->brokerAccepted();
    fail({accepted ? MqttError::ConnectionLost : MqttError::ConnectFailed, why});
}

// A socket is writable nearly all the time, so a write notifier left on with nothing to send would
// keep the event loop spinning. Once stopNotifiers() has run, m_write is null and this does
// nothing.
void MqttLink::syncWriteNotifier()
{
    if (m_write && m_mosq)
        m_write->setEnabled(m_lib->wantWrite(m_mosq));
}

// Often runs inside a libmosquitto call, so it changes only the link's own state and emits
// nothing; dispatch() does that later.
void MqttLink::note(Event event)
{
    // errno is saved now, as calls made before the event is dispatched may overwrite it.
    if (event.kind == EventKind::Lost && event.code == MOSQ_ERR_ERRNO)
        event.sysError = errno;
    // A lost connection closes the socket right after the callback: the notifiers must not watch it.
    if (event.kind == EventKind::Lost || event.kind == EventKind::Refused) {
        stopNotifiers();
        m_connected = false;
    }
    if (event.kind == EventKind::Connected)
        m_connected = true;
    m_events.push_back(std::move(event));
}

bool MqttLink::hasEnded() const
{
    return std::any_of(m_events.begin(), m_events.end(), [](const Event& e) {
        return e.kind == EventKind::Lost || e.kind == EventKind::Refused;
    });
}

// The link is closed and its queue emptied before the signal, so that a slot may call open()
// straight away. Events still waiting, acknowledgements among them, are not delivered. Nothing
// follows the emit, because a slot may also delete the link.
void MqttLink::fail(MqttFailure failure)
{
    teardown();
    m_events.clear();
    emit failed(failure);
}

MqttFailure MqttLink::failureFor(const Event& event) const
{
    // The code of a refusal is the CONNACK return code, such as 5 for not authorised, and not a
    // library error, so it has its own lookup.
    if (event.kind == EventKind::Refused)
        return {MqttError::ConnectRefused, QString::fromUtf8(m_lib->connackString(event.code))};
    if (!m_connected) {
        // Before its CONNACK the far end is no broker yet: say what it did instead.
        const QString url = m_settings.brokerUrl();
        const bool closed = event.code == MOSQ_ERR_SUCCESS || event.code == MOSQ_ERR_CONN_LOST ||
                            (event.code == MOSQ_ERR_ERRNO && event.sysError == 0);
        if (closed)
            return {MqttError::ConnectionLost,
                    QStringLiteral("%1 closed the connection without a CONNACK").arg(url)};
        if (event.code == MOSQ_ERR_PROTOCOL || event.code == MOSQ_ERR_MALFORMED_PACKET ||
            event.code == MOSQ_ERR_NOMEM)
            return {MqttError::ConnectionLost, QStringLiteral("%1 sent something that is no CONNACK (%2)")
                                                   .arg(url, libraryError(*m_lib, event.code))};
    }
    if (event.code == MOSQ_ERR_ERRNO)
        return {MqttError::ConnectionLost, event.sysError != 0
                                               ? QString::fromLocal8Bit(std::strerror(event.sysError))
                                               : QStringLiteral("the broker closed the connection")};
    return {MqttError::ConnectionLost, libraryError(*m_lib, event.code)};
}

void MqttLink::dispatch()
{
    // A slot can lead back here, for instance by running a nested event loop. Its events are left
    // to the outer loop, which keeps them in order.
    if (m_dispatching)
        return;
    m_dispatching = true;
    // A slot may delete the link; the pointer then turns null and the loop ends without touching a
    // member.
    const QPointer<MqttLink> self(this);
    while (self && !m_events.empty()) {
        // The event is taken out before its signal goes out, since a slot may call open(), which
        // clears the queue.
        const Event event = std::move(m_events.front());
        m_events.pop_front();
        switch (event.kind) {
        case EventKind::Connected:
            emit connected();
            break;
        case EventKind::Published:
            emit published(event.code);
            break;
        case EventKind::Subscribed:
            emit subscribed();
            break;
        case EventKind::Message:
            emit received(event.topic, event.payload, event.retained);
            break;
        case EventKind::Refused:
        case EventKind::Lost: {
            const MqttFailure failure = failureFor(event);
            // Reset before fail(), whose slots may reopen the link, which must be able to dispatch
            // again, or delete it.
            m_dispatching = false;
            fail(failure);
            return;
        }
        }
    }
    if (self)
        m_dispatching = false;
}

void MqttLink::onConnectCallback(mosquitto*, void* self, int rc)
{
    static_cast<MqttLink*>(self)->note(Event(rc == 0 ? EventKind::Connected : EventKind::Refused, rc));
}

void MqttLink::onDisconnectCallback(mosquitto*, void* self, int rc)
{
    auto* link = static_cast<MqttLink*>(self);
    // After a refusal libmosquitto reports the disconnect as well; the refusal says more.
    if (!link->hasEnded())
        link->note(Event(EventKind::Lost, rc));
}

// For QoS 1 libmosquitto calls this when the PUBACK has arrived, not when the packet has been
// sent.
void MqttLink::onPublishCallback(mosquitto*, void* self, int mid)
{
    static_cast<MqttLink*>(self)->note(Event(EventKind::Published, mid));
}

void MqttLink::onSubscribeCallback(mosquitto*, void* self, int, int, const int*)
{
    static_cast<MqttLink*>(self)->note(Event(EventKind::Subscribed));
}

// The message belongs to libmosquitto and is freed after the callback, so topic and payload are
// copied. The payload needs its explicit length because it may contain zero bytes.
void MqttLink::onMessageCallback(mosquitto*, void* self, const mosquitto_message* message)
{
    Event event(EventKind::Message);
    event.topic = QByteArray(message->topic);
    event.payload = QByteArray(static_cast<const char*>(message->payload), message->payloadlen);
    event.retained = message->retain;
    static_cast<MqttLink*>(self)->note(std::move(event));
}
