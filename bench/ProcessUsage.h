#pragma once

#include <QtGlobal>

// CPU time (user plus system) and memory of a process: this one, or a child sampled while it runs.
struct ProcessUsage {
    qint64 cpuUs = 0;     // user + system CPU time, microseconds
    qint64 rssKb = 0;     // resident set now (VmRSS)
    qint64 peakRssKb = 0; // the highest resident set so far (VmHWM)

    // This process, from getrusage and /proc/self/status.
    static ProcessUsage now();
    // Another process, from /proc (Linux): its last sample stands for its whole run. False when the
    // process has gone, the values then left as they were.
    static bool sample(qint64 pid, ProcessUsage& usage);
};
