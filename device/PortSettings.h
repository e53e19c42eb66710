#pragma once

#include "base/Framing.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

// How the PC side of the line is set up. Data bits are always 8. A PC port has no 1.5 stop bits; a
// module set to 1.5 is reached with 2.
struct PortSettings {
    using Parity = ::Parity;
    enum class StopBits { One, Two };

    QString port;    // "COM3", a device path such as /dev/ttyUSB0, or a gateway's "tcp://HOST:PORT"
    int baud = 9600; // 0 behind a gateway, which owns the serial side
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    quint8 station = 1;

    // Bits per character on the wire: start, 8 data, parity when used, stop bits (10 for 8N1, 11 for
    // 8E1 and 8N2).
    int characterBits() const;
    // Time that n characters take on the wire at this rate.
    std::chrono::microseconds wireTime(int bytes) const;

    // A gateway's address rather than a serial port.
    bool isNetwork() const;
    // "9600 8N1", "19200 8E2"; behind a gateway "Modbus TCP" or "RTU over TCP".
    QString text() const;
    // "8N1", "8E2"; behind a gateway "Modbus TCP" or "RTU over TCP".
    QString framing() const;
    // Command-line words: "none", "odd", "even" (or N, O, E); "1", "2".
    static std::optional<Parity> parityFromText(const QString& text);
    static std::optional<StopBits> stopBitsFromText(const QString& text);

    friend bool operator==(const PortSettings&, const PortSettings&) = default;
};
