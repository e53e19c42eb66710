#pragma once

#include <QtGlobal>

// What this process has used so far: CPU time (user plus system) and memory.
struct ProcessUsage {
    qint64 cpuUs = 0;     // user + system CPU time (getrusage), microseconds
    qint64 rssKb = 0;     // resident set now (VmRSS)
    qint64 peakRssKb = 0; // the highest resident set so far (VmHWM)

    static ProcessUsage now();
};
