#pragma once

#include "ctl/RememberedLine.h"

#include "device/NetworkAddress.h"
#include "device/PortSettings.h"
#include "device/TransactionEngine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// The line options every talking command shares: --port, --baud (with --any-baud for a rate outside the
// lists), --parity, --stop, --address, --timeout, --turnaround, and --log, the traffic log file that every
// frame on the line goes to. What is not given comes from the window's remembered port and baud rate, then
// from 9600 8N1 at station 1. A gateway's address as the port takes no rate, parity or stop bits: the
// gateway owns the serial side.
struct LineOptions {
    PortSettings settings; // its port is empty when neither given nor remembered
    std::optional<std::chrono::milliseconds>
        timeout; // the core's own, derived from the baud rate, when empty
    // What the module may take to start answering; the settle time after a miss follows from it.
    std::chrono::milliseconds turnaround = ReplyTiming::kTurnaround;
    QString logFile;                       // no traffic log when empty
    std::optional<NetworkAddress> network; // the port is a gateway's address
    bool portGiven = false;
    bool baudGiven = false;

    static QList<QCommandLineOption> options();
    // The engine's options for these line options.
    EngineOptions engineOptions() const;
    // Nothing, with the reason in error, when an option's value is bad.
    static std::optional<LineOptions> parse(const QCommandLineParser& parser,
                                            const RememberedLine& remembered, QString* error);
    // "COM3" for 3; a device path stays as it is; "com3" and "3" become "COM3". Empty when text is neither.
    static QString normalisedPort(const QString& text);
    // The rates --baud takes without --any-baud: the PC's rate list and the module's, each once, in order.
    static QList<int> listedRates();
};
