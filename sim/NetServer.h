#pragma once

#include "sim/SimOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

class ControlInterpreter;
class ControlSource;
class RequestLog;
class StationBus;

// The stations behind a network gateway: Modbus TCP (an ADU per request, the unit id naming the station)
// and RTU over TCP (the RTU frames unchanged), on listening sockets of their own, any number of
// connections each. A reply leaves once the request and the reply would have crossed the stations'
// serial line and the turnaround (--delay-ms included) has passed. A Modbus TCP request for a unit no
// station answers gets exception 0B, as a gateway gives; a malformed header closes the connection.
// Control commands run as on the serial line. One thread, one poll.
class NetServer {
public:
    using Clock = std::chrono::steady_clock;
    enum class Protocol { ModbusTcp, RtuOverTcp };

    NetServer(StationBus& bus, RequestLog& log, ControlInterpreter& interpreter,
              std::chrono::milliseconds extraTurnaround);
    ~NetServer();
    NetServer(const NetServer&) = delete;
    NetServer& operator=(const NetServer&) = delete;

    // Binds and listens; false with the reason in error. Port 0 takes a free one: see address().
    bool listen(Protocol protocol, const ListenAddress& at, QString* error);
    // "tcp://127.0.0.1:40123 rtu+tcp://127.0.0.1:40124": the addresses listened on, in order.
    QString addresses() const;
    void addControlSource(ControlSource* source);

    // Serves until stopFd becomes readable. Returns 0, or 1 when polling fails.
    int run(int stopFd);

private:
    struct Listener {
        Protocol protocol;
        int fd = -1;
        QString address;
    };
    struct Client {
        Protocol protocol;
        int fd = -1;
        QByteArray input;
    };
    struct PendingReply {
        int fd = -1;
        Clock::time_point due;
        QByteArray bytes;
    };

    void accept(const Listener& listener);
    // False when the client went or is to go.
    bool receive(Client& client);
    bool takeModbusTcp(Client& client);
    void takeRtu(Client& client);
    // The station's RTU reply to an RTU request, or nothing; the serial time it took, in replyAt.
    QByteArray answer(const QByteArray& rtu, Clock::time_point& replyAt);
    void sendDueReplies(Clock::time_point now);
    void dropClient(std::size_t index);
    void runControl(ControlSource& source);
    int pollTimeoutMs(Clock::time_point now) const;
    std::chrono::milliseconds elapsed() const;
    void log(const QString& text);

    StationBus& m_bus;
    RequestLog& m_log;
    ControlInterpreter& m_interpreter;
    std::chrono::milliseconds m_extraTurnaround;
    std::vector<Listener> m_listeners;
    std::vector<Client> m_clients;
    std::deque<PendingReply> m_replies; // in order of due time
    QList<ControlSource*> m_controls;
    Clock::time_point m_start{};
    Clock::time_point m_lineFree{}; // the stations' line carries one exchange at a time
};
