#pragma once

struct MqttBenchRunOptions {
    int publishers = 50;
    int rate = 10;           // readings per second per publisher
    int steadySeconds = 60;  // all publishing to a running broker
    int outageSeconds = 10;  // the broker stopped
    int recoverSeconds = 10; // publishing goes on after the restart
    int queue = 10000;       // queue of the first half of the publishers: holds the whole outage
    int smallQueue = 50;     // queue of the second half: cannot, and drops
    // Each publisher a kt70ctl monitor polling its own kt70sim (one reading, ch1, per poll) instead of
    // a synthetic publisher.
    bool monitors = false;
};

// Fifty publishers to one local broker: every message checked by number at one subscriber, the
// broker stopped and started again, CPU and memory of each publisher reported. 0 when every check
// held, 1 when one failed, 2 when the run could not be made.
int runMqttBench(const MqttBenchRunOptions& options);
