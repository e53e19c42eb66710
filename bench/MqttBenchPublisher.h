#pragma once

#include <QString>

struct MqttBenchPublisherOptions {
    quint16 port = 0;
    QString bench;
    QString module;
    int rate = 10;     // readings per second
    int seconds = 60;  // how long readings are made
    int queue = 10000; // the publisher's queue while the broker is away
    int drainSeconds = 20;
};

// One simulated monitor: synthetic readings of one module at a steady rate through MqttPublisher,
// then, once the queue has drained, one "report {json}" line on stdout with what it published and
// dropped and the CPU and memory it used.
int runMqttBenchPublisher(const MqttBenchPublisherOptions& options);
