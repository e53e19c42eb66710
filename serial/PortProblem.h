#pragma once

#include "serial/PortInfo.h"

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

// The two texts of one problem, made in one place: the window's monitor line (Chinese, like the rest
// of the window) and the command-line tool's English line. Both name the port and the usual fix.
QString monitorText(const PortInfo& port, const PortProblem& problem);
QString problemLine(const PortInfo& port, const PortProblem& problem);
