/*
 * Adds up the fixed waits of a single-register read and lays them out as a table, each part on its
 * own line before the totals.
 */
#include "bench/ReadFloor.h"

// With the defaults, 8.33 + 0 + 7.29 + 150 + 300 is 465.6 ms; the poll phase is left out because
// its least value is 0.
double ReadFloor::minMs() const
{
    return requestWireMs() + turnaroundMs + replyWireMs() + silenceWaitMs() + replyTimerMs;
}

QString ReadFloor::describe() const
{
    auto ms = [](double v) { return QString::number(v, 'f', 2); };
    QString text;
    text += QStringLiteral("  request on the wire   %1 ms (%2 bytes x %3 bits at %4 bit/s)\n")
                .arg(ms(requestWireMs()))
                .arg(requestBytes)
                .arg(bitsPerByte)
                .arg(baud);
    text += QStringLiteral("  module turnaround     %1 ms\n").arg(ms(turnaroundMs));
    text +=
        QStringLiteral("  reply on the wire     %1 ms (%2 bytes)\n").arg(ms(replyWireMs())).arg(replyBytes);
    // The phase is the part that varies, so it is given as a range; medianMs() and maxMs() add
    // half and all of it to the floor.
    text += QStringLiteral("  poll phase            0 .. %1 ms (median %2)\n").arg(pollMs).arg(pollMs / 2.0);
    text += QStringLiteral(
                "  silence to OnComm     %1 ms (first %2 ms poll more than %3 ms after the one that took "
                "the bytes)\n")
                .arg(silenceWaitMs())
                .arg(pollMs)
                .arg(silenceMs);
    text += QStringLiteral("  reply timer Timer1    %1 ms\n").arg(replyTimerMs);
    text +=
        QStringLiteral("  floor (on a wire, and on the simulator, which paces like one)  min %1, expected "
                       "median %2, max %3 ms\n")
            .arg(ms(minMs()))
            .arg(ms(medianMs()))
            .arg(ms(maxMs()));
    return text;
}
