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
    if (baud <= 0 || bytes <= 0)
        return std::chrono::microseconds{0};
    const qint64 bits = qint64(bytes) * characterBits();
    // Rounded up: a timeout built from it must never be short by a fraction of a bit.
    return std::chrono::microseconds{(bits * 1000000 + baud - 1) / baud};
}
