#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

// Garbage for robustness tests, paced like a transmitter that never pauses: baud/10 bytes per second
// (start, eight data bits, stop). A loop that falls behind catches up by at most kMaxBacklog.
class FloodSource {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kMaxBacklog{100};

    FloodSource(quint32 baud, quint32 seed = 0x2545F491u);

    quint32 bytesPerSecond() const { return m_bytesPerSecond; }
    // Starts the pacing afresh, for instance when a program opens the port.
    void restart(Clock::time_point now);
    // The bytes due by now since the last call; they count as sent whether or not anyone reads them.
    QByteArray take(Clock::time_point now);

private:
    quint8 nextByte();

    quint32 m_bytesPerSecond;
    quint32 m_state;
    Clock::time_point m_origin{};
    qint64 m_sent = 0;
};
