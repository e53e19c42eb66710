#pragma once

#include <QDateTime>
#include <QString>

// One reading as it leaves for the broker: typed, formatted only when the message is made.
struct MqttReading {
    QString moduleId; // the module's hardware ID, e.g. "5A3C"
    QString reading;  // "ch1", "ch2", "module" ...
    double value = 0; // not finite when the module had no value (a sensor fault): sent as null
    QString unit;     // "°C"
    QString outcome;  // "ok", "fault", "timeout" ...
    QDateTime time;
};
