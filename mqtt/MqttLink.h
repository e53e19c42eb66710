#pragma once

#include "base/Timer.h"
#include "mqtt/MqttError.h"
#include "mqtt/MqttSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <memory>

class BrokerGuard;
class Clock;
class MosquittoLibrary;
class QSocketNotifier;
struct mosquitto;

// One libmosquitto client on Qt's event loop, with no thread of its own: socket notifiers call
// mosquitto_loop_read/_write when the socket is ready, a timer from the clock seam calls
// mosquitto_loop_misc for the keepalive. The library itself is loaded by the first open(). Each open() makes
// a fresh client, so nothing from a lost connection lingers in libmosquitto; whoever owns the link keeps its
// own record of what the broker has not acknowledged yet.
//
// libmosquitto's callbacks only note what happened; the signals go out once libmosquitto has
// returned, so that a slot may publish, close or open again without re-entering the library.
class MqttLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxInFlight = 100;
    static constexpr int kMiscIntervalMs = 1000;
    static constexpr int kConnectTimeoutMs = 10000;
    // The largest packet taken from a broker reached without TLS (BrokerGuard): room for any message
    // the tool subscribes to; a publisher takes acknowledgements only and asks for less.
    static constexpr quint32 kMaxIncoming = 256 * 1024;

    struct Options {
        QString clientId;
        bool cleanSession = true;
        QByteArray willTopic; // no will when empty
        QByteArray willPayload;
        quint32 maxIncoming = kMaxIncoming;
    };

    MqttLink(Clock& clock, MqttSettings settings, Options options, QObject* parent = nullptr);
    ~MqttLink() override;

    // Starts a connection attempt: connected() or failed() follows (failed() may come before open()
    // returns, when the broker cannot be reached at all).
    void open();
    // A DISCONNECT first: the broker drops the will.
    void close();
    // The socket closed without a DISCONNECT, as when the program dies: the broker sends the will.
    void abort();

    bool isOpen() const { return m_mosq != nullptr; }
    bool isConnected() const { return m_connected; }

    // QoS 1. The message id, or 0 when the connection could not take the message (failed() follows).
    int publish(const QByteArray& topic, const QByteArray& payload, bool retain);
    bool subscribe(const QByteArray& pattern);

signals:
    void connected();
    void published(int mid);
    void subscribed();
    void received(const QByteArray& topic, const QByteArray& payload, bool retained);
    // The attempt or the connection is over; the link is closed and may be opened again.
    void failed(const MqttFailure& failure);

private:
    enum class EventKind { Connected, Refused, Lost, Published, Subscribed, Message };
    struct Event {
        Event(EventKind k, int c = 0) : kind(k), code(c) {}
        EventKind kind;
        int code;
        int sysError = 0; // errno when the library said MOSQ_ERR_ERRNO
        QByteArray topic;
        QByteArray payload;
        bool retained = false;
    };

    static void onConnectCallback(mosquitto*, void* self, int rc);
    static void onDisconnectCallback(mosquitto*, void* self, int rc);
    static void onPublishCallback(mosquitto*, void* self, int mid);
    static void onSubscribeCallback(mosquitto*, void* self, int mid, int count, const int* granted);
    static void onMessageCallback(mosquitto*, void* self, const struct mosquitto_message* message);

    std::optional<MqttFailure> configure();
    void startNotifiers();
    void stopNotifiers();
    void onReadable();
    void onWritable();
    void onMiscTick();
    void onGuardBroken();
    void note(Event event);
    void fail(MqttFailure failure);
    // A Lost or Refused event waits to be dispatched.
    bool hasEnded() const;
    void teardown();
    void syncWriteNotifier();
    void dispatch();
    MqttFailure failureFor(const Event& event) const;

    Clock& m_clock;
    MqttSettings m_settings;
    Options m_options;
    const MosquittoLibrary* m_lib = nullptr; // loaded by the first open()
    mosquitto* m_mosq = nullptr;
    QSocketNotifier* m_read = nullptr;
    QSocketNotifier* m_write = nullptr;
    std::unique_ptr<Timer> m_misc;
    BrokerGuard* m_guard = nullptr; // without TLS: between libmosquitto and the broker
    quint32 m_openedAt = 0;
    bool m_connected = false;
    bool m_dispatching = false;
    std::deque<Event> m_events;
};
