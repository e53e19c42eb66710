#pragma once

struct BenchOptions;

// The trend window's benchmarks (see README.md): a live run against kt70sim at 100 ms with the plot on
// screen, and simulated runs on the virtual clock, an hour at 100 ms and a day at 1 s.
int runTrendLive(const BenchOptions& options);
int runTrendHour(const BenchOptions& options);
int runTrendDay(const BenchOptions& options);
