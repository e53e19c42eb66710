#pragma once

#include "sim/ModuleRegisters.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

// Everything the command line sets.
struct SimOptions {
    int com = 0;  // 0: the first free COM number (unless link is set)
    QString link; // a link path of its own instead of comN in the override directory
    ModuleSetup module;
    QList<quint16> stations;                 // ascending; empty: module.station alone
    std::chrono::milliseconds replyDelay{0}; // on top of the turnaround
    bool muted = false;
    QString controlFifo;
    QString logFile;
    bool flood = false;
    std::chrono::milliseconds floodFor{0}; // 0: for ever
};

struct SimOptionsResult {
    enum class Status { Run, Help, Version, Error };
    Status status = Status::Error;
    SimOptions options;
    QString message; // the help text, or what is wrong
};

// arguments as main() gets them, the program name first.
SimOptionsResult parseSimOptions(const QStringList& arguments);
