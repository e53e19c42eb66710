#include "ReadFloor.h"

double ReadFloor::minMs(bool onWire) const
{
    const double wire = onWire ? requestWireMs() + replyWireMs() : 0.0;
    return wire + moduleMs + silenceWaitMs() + replyTimerMs;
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
    text +=
        QStringLiteral("  reply on the wire     %1 ms (%2 bytes)\n").arg(ms(replyWireMs())).arg(replyBytes);
    text += QStringLiteral("  module answer         %1 ms\n").arg(ms(moduleMs));
    text += QStringLiteral("  poll phase            0 .. %1 ms (median %2)\n").arg(pollMs).arg(pollMs / 2.0);
    text += QStringLiteral(
                "  silence to OnComm     %1 ms (first %2 ms poll more than %3 ms after the one that took "
                "the bytes)\n")
                .arg(silenceWaitMs())
                .arg(pollMs)
                .arg(silenceMs);
    text += QStringLiteral("  reply timer Timer1    %1 ms\n").arg(replyTimerMs);
    for (bool onWire : {true, false}) {
        text +=
            QStringLiteral("  floor %1  min %2, expected median %3, max %4 ms\n")
                .arg(onWire ? QStringLiteral("on a wire           ") : QStringLiteral("on the pty (no wire)"))
                .arg(ms(minMs(onWire)))
                .arg(ms(medianMs(onWire)))
                .arg(ms(maxMs(onWire)));
    }
    return text;
}
