#pragma once

// Hand-run benchmarks of kt70ctl as a whole process against kt70sim. Each prints its figures on
// stdout and returns 0 when it ran and met its targets, 1 when it missed one, 2 when it could not run.
struct CtlBenchOptions {
    int count = 0; // runs or polls; 0: the command's default
};

int runCtlRead(const CtlBenchOptions& options);
int runCtlMonitor(const CtlBenchOptions& options);
int runCtlDetect(const CtlBenchOptions& options);

// The same over the network: kt70ctl read ch1 over Modbus TCP against mbpoll -m tcp, and monitor over
// Modbus TCP against a libmodbus loop, both to kt70sim --tcp-listen on loopback.
int runNetRead(const CtlBenchOptions& options);
int runNetMonitor(const CtlBenchOptions& options);
