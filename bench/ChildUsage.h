#pragma once

#include <QtGlobal>

// CPU time and memory of another process, from /proc (Linux): what a benchmark samples of its children
// while they run, the last sample standing for the whole run.
struct ChildUsage {
    qint64 cpuMs = -1;    // user + system (utime + stime)
    qint64 rssKb = 0;     // VmRSS
    qint64 peakRssKb = 0; // VmHWM

    // False when the process has gone (the values are then left as they were).
    static bool sample(qint64 pid, ChildUsage& usage);
};
