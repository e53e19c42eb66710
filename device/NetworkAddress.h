#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Where a gateway to a serial line is reached: "tcp://HOST[:PORT]" for Modbus TCP (port 502 unless
// given), "rtu+tcp://HOST:PORT" for a transparent serial server that carries RTU frames unchanged. A
// port name of this form stands wherever a serial port's name does.
struct NetworkAddress {
    enum class Transport { ModbusTcp, RtuOverTcp };

    Transport transport = Transport::ModbusTcp;
    QString host; // a name or an address, IPv6 without its brackets
    quint16 port = 0;

    // "tcp://127.0.0.1:1502", "rtu+tcp://[::1]:4001"
    QString text() const;
    // "127.0.0.1:1502": for messages about the connection.
    QString hostPort() const;

    // Whether text names a network address at all (a scheme), right or wrong.
    static bool isNetwork(const QString& text);
    // The address, or nothing with what is wrong in error.
    static std::optional<NetworkAddress> parse(const QString& text, QString* error = nullptr);
    // The forms parse() takes, for messages that refuse one.
    static QString acceptedForms();

    friend bool operator==(const NetworkAddress&, const NetworkAddress&) = default;
};
