#pragma once

#include "serial/PortInfo.h"
#include "translations/Speech.h"

#include <QString>
#include <QtGlobal>

// Something on this machine that keeps a port from working, or from working fast.
struct PortProblem {
    enum class Kind {
        Busy,         // another process has the device open
        ModemManager, // ModemManager is probing it for a modem
        Braille,      // brltty took it for a Braille display
        LatencyTimer, // an FTDI adapter holds short replies back for latencyMs
        Permission,   // this user may not open it
    };
    Kind kind = Kind::Busy;
    qint64 pid = 0;  // the holding process; 0 when it could not be seen
    QString command; // its name from /proc
    int latencyMs = 0;
    QString latencyFile; // the sysfs attribute that sets the latency timer
};

// A problem in a voice's words, naming the port and the usual fix: the window's monitor line says it
// in the window's language (monitorText), kt70ctl's report and messages in English (problemLine).
QString describe(const PortInfo& port, const PortProblem& problem, Speech::Voice voice);
QString monitorText(const PortInfo& port, const PortProblem& problem);
QString problemLine(const PortInfo& port, const PortProblem& problem);
