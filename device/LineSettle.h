#pragma once

#include <QtGlobal>

#include <chrono>
#include <vector>

// The rule that keeps a late reply from being taken for another request's: after a request ends
// without its reply, the reply may still be on its way. A request that could take it for its own (to
// the same station, or where either is station 0, at the same line settings) waits until the line
// has been quiet for the settle time since that request went out. Bytes that answered nothing (late
// frames, noise) restart the quiet time; replies that answered their own request do not, so that the
// other stations of a line keep their pace. Elsewhere a late reply fails the check (another rate) or
// names another station, and nothing waits.
//
// Times are the clock seam's tick counts in milliseconds.
class LineSettle {
public:
    // The line settings a frame was sent at; a frame sent at other settings arrives garbled.
    struct Framing {
        int baud = 0;
        int parity = 0;
        int stopBits = 1;
        friend bool operator==(const Framing&, const Framing&) = default;
    };

    explicit LineSettle(std::chrono::milliseconds settle) : m_settle(settle) {}

    std::chrono::milliseconds settle() const { return m_settle; }
    void setSettle(std::chrono::milliseconds settle) { m_settle = settle; }

    // A request to station, sent at sentAt, ended without its reply.
    void noteMiss(quint8 station, const Framing& framing, quint32 sentAt);
    // Bytes came that answered no request.
    void noteStray(quint32 at);
    // How long a request to station at framing must still wait at now; zero when it may go.
    std::chrono::milliseconds waitFor(quint8 station, const Framing& framing, quint32 now);
    // How long the line must still be kept open at now so that no reply still owed reaches the next
    // program on it, whatever it asks.
    std::chrono::milliseconds waitBeforeClose(quint32 now);
    // Forgets every miss (the line was closed and opened again elsewhere, or the wait was given up).
    void clear() { m_misses.clear(); }

private:
    struct Miss {
        quint8 station = 0;
        Framing framing;
        quint32 sentAt = 0;
    };

    // What is left of a miss's quiet time at now; misses that have settled are dropped first.
    std::chrono::milliseconds remaining(const Miss& miss, quint32 now) const;
    void dropSettled(quint32 now);

    std::chrono::milliseconds m_settle;
    std::vector<Miss> m_misses;
    quint32 m_strayAt = 0;
    bool m_anyStray = false;
};
