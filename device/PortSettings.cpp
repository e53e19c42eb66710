/*
 * Computes how long characters take on the serial line, and converts line settings to and from
 * short texts. wireTime() builds on characterBits(). text() and framing() call each other, but in
 * opposite cases: text() needs framing() for a serial port, framing() needs text() for a gateway,
 * so the calls end after one step.
 */
#include "device/PortSettings.h"

int PortSettings::characterBits() const
{
    constexpr int kStartAndData = 1 + 8;
    const int parityBits = parity == Parity::None ? 0 : 1;
    const int stop = stopBits == StopBits::Two ? 2 : 1;
    return kStartAndData + parityBits + stop;
}

std::chrono::microseconds PortSettings::wireTime(int bytes) const
{
    // A gateway has baud 0, which would otherwise divide by zero below.
    if (baud <= 0 || bytes <= 0)
        return std::chrono::microseconds{0};
    // 64 bits wide because the product with 1000000 passes the 32-bit limit from 2148 bits on. 8
    // bytes at 9600 8N1 are 80 bits, 8333.3 µs, returned as 8334.
    const qint64 bits = qint64(bytes) * characterBits();
    // Rounded up: a timeout built from it must never be short by a fraction of a bit.
    return std::chrono::microseconds{(bits * 1000000 + baud - 1) / baud};
}

bool PortSettings::isNetwork() const
{
    return port.contains(QLatin1String("://"));
}

// What crosses the network stands where rate and framing stand for a serial port.
QString PortSettings::text() const
{
    // Only the "rtu+tcp:" prefix is told apart; an address with another scheme reads as Modbus
    // TCP.
    if (isNetwork())
        return port.startsWith(QLatin1String("rtu+tcp:"), Qt::CaseInsensitive)
                   ? QStringLiteral("RTU over TCP")
                   : QStringLiteral("Modbus TCP");
    return QStringLiteral("%1 %2").arg(baud).arg(framing());
}

std::optional<PortSettings::Parity> PortSettings::parityFromText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("none") || t == QLatin1String("n"))
        return Parity::None;
    if (t == QLatin1String("odd") || t == QLatin1String("o"))
        return Parity::Odd;
    if (t == QLatin1String("even") || t == QLatin1String("e"))
        return Parity::Even;
    return std::nullopt;
}

std::optional<PortSettings::StopBits> PortSettings::stopBitsFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("1"))
        return StopBits::One;
    if (t == QLatin1String("2"))
        return StopBits::Two;
    return std::nullopt;
}

QString PortSettings::framing() const
{
    return isNetwork() ? text() : framingText(parity, stopBits == StopBits::Two ? 2 : 1);
}
