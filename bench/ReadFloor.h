#pragma once

#include <QString>

// The least time from a click on a read button to the value in its box that the tool's own fixed waits
// allow, for a single-register read: the request and the reply on the wire, the module's turnaround,
// the silence that ends the reply in cComm, then the window's reply timer. The simulator paces its
// replies as a wire at the line's rate would carry them, so the floor on its pseudo-terminal is the
// floor on a wire.
//
// The silence is observed by polling. The poll that takes the reply's last bytes comes 0 to one poll
// interval after they arrive (the poll phase), and OnComm comes on the first poll that is more than
// RecvTimeout after that one: with 50 ms polls and 100 ms the third poll after it, 150 ms later. So
// OnComm comes 150 to 200 ms after the last byte, uniformly over the phase when clicks fall at random
// against the poll timer; the expected median is the middle of that range.
struct ReadFloor {
    int baud = 9600;
    double bitsPerByte = 10; // start, 8 data, parity if any, stop bits
    int requestBytes = 8;
    int replyBytes = 7;
    double turnaroundMs = 0; // end of the request to the first reply byte
    int pollMs = 50;
    int silenceMs = 100;
    int replyTimerMs = 300;

    double requestWireMs() const { return wireMs(requestBytes); }
    double replyWireMs() const { return wireMs(replyBytes); }
    // From the poll that took the last bytes to the one that raises OnComm.
    int silenceWaitMs() const { return (silenceMs / pollMs + 1) * pollMs; }

    double minMs() const;
    double medianMs() const { return minMs() + pollMs / 2.0; }
    double maxMs() const { return minMs() + pollMs; }

    // The parts and the totals, one per line.
    QString describe() const;

private:
    double wireMs(int bytes) const { return 1000.0 * bytes * bitsPerByte / baud; }
};
