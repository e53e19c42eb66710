#pragma once

// The hand-run benchmarks. Each prints its figures on stdout and returns 0 when it ran and met its
// targets, 1 when it missed one, 2 when it could not run.
struct BenchOptions {
    int count = 50;  // latency: number of timed reads
    int seconds = 0; // idle, unplug, flood: length of the measured period (0: the command's default)
    int delayMs = 5; // latency: the simulator's reply delay (its default)
};

int runLatency(const BenchOptions& options);
int runIdle(const BenchOptions& options);
int runUnplug(const BenchOptions& options);
int runFlood(const BenchOptions& options);
// The window's auto-detect on the set-up of kt70_ctlbench detect, to compare the two sweeps.
int runSweep(const BenchOptions& options);
