#pragma once

#include "device/Line.h"
#include "device/NetworkAddress.h"

#include <chrono>
#include <memory>

class Clock;
class QTcpSocket;

// A byte line over a TCP connection to a gateway, for a transparent serial server the RTU frames cross
// unchanged (and, under ModbusTcpLine, for a Modbus TCP gateway). open() connects and waits for the
// connection in a local event loop, kConnectTimeout at most on the clock; a connection the gateway
// closes is lost() like an unplugged adapter, and the next open() connects again. The port of its
// settings is the address ("rtu+tcp://HOST:PORT").
class TcpLine : public Line {
    Q_OBJECT
public:
    // How long open() waits for the gateway to take the connection.
    static constexpr std::chrono::seconds kConnectTimeout{3};
    // On top of the engine's turnaround: the serial side's wire time behind the gateway (unknown; this
    // covers a register block at 9600 bit/s and more) and the network's transit.
    static constexpr std::chrono::milliseconds kTransitAllowance{150};

    explicit TcpLine(Clock& clock, QObject* parent = nullptr);
    ~TcpLine() override;

    Outcome open(const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    Outcome write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    void discardInput() override;
    PortSettings settings() const override { return m_settings; }
    std::chrono::milliseconds transitAllowance() const override { return kTransitAllowance; }
    Outcome lossOutcome() const override { return Outcome::of(Outcome::Kind::GatewayClosed); }

private:
    Outcome connectTo(const NetworkAddress& address);
    void onDisconnected();

    Clock& m_clock;
    std::unique_ptr<QTcpSocket> m_socket;
    PortSettings m_settings;
    bool m_lost = false;
};
