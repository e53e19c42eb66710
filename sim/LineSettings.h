#pragma once

#include "base/Framing.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

// The module's serial line: its rate and framing as the configuration registers hold them.
// Data bits are always 8.
struct LineSettings {
    using Parity = ::Parity;                                  // values = parity positions
    enum class StopBits { One = 0, OneAndHalf = 1, Two = 2 }; // values = stop-bit positions

    quint32 baud = 9600;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;

    // "9600 8N1", "19200 8E2", "38400 8O1.5".
    QString text() const;

    // Rates of the module's baud list, by position; position 0 ("not supported") has no rate.
    static constexpr int kBaudPositions = 12;
    static quint32 baudAtPosition(int position);
    // Position of a rate in that list, 0 for a rate the list does not hold (300 for instance).
    static int positionOfBaud(quint32 baud);

    // Silence that ends a request on the wire: 3.5 characters of 11 bits, not under kMinFrameGap
    // (Modbus over Serial Line fixes 1.75 ms above 19200 bit/s; a little more absorbs scheduling on a
    // pseudo-terminal).
    static constexpr std::chrono::microseconds kMinFrameGap{2000};
    std::chrono::microseconds frameGap() const;

    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

std::optional<LineSettings::Parity> parityFromText(const QString& text);
std::optional<LineSettings::StopBits> stopBitsFromText(const QString& text);
