#pragma once

#include "sim/LineSettings.h"

#include <QString>
#include <QtGlobal>

// The line settings that the program on the far side of the pseudo-terminal applied to its end.
// Parity is not among them: the Linux pseudo-terminal driver clears the parity-enable flag on every
// change, so whatever the program chose cannot be read back.
struct ToolLine {
    quint32 outputBaud = 0;
    quint32 inputBaud = 0; // 0: the same as the output rate
    bool twoStopBits = false;

    // Whether frames sent with these settings would reach a module on the given line. 1.5 stop bits are
    // taken by a sender using 2, the nearest a PC port offers.
    bool matches(const LineSettings& module) const;
    // "19200 bit/s, 1 stop bit"
    QString text() const;

    friend bool operator==(const ToolLine&, const ToolLine&) = default;
};
