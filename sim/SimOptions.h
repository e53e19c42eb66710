#pragma once

#include "sim/ModuleRegisters.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Where the simulator listens instead of a pseudo-terminal: an IPv4 address (loopback unless asked)
// and a port, 0 for any free one.
struct ListenAddress {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;
};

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
    std::chrono::milliseconds floodFor{0};     // 0: for ever
    std::optional<ListenAddress> tcpListen;    // Modbus TCP, as a gateway to the stations' line
    std::optional<ListenAddress> rtuTcpListen; // RTU frames over TCP, as a transparent serial server
    bool network() const { return tcpListen || rtuTcpListen; }
};

// "[HOST:]PORT": HOST an IPv4 address or localhost (default 127.0.0.1), PORT 0..65535 (0: any free).
std::optional<ListenAddress> parseListenAddress(const QString& text);

struct SimOptionsResult {
    enum class Status { Run, Help, Version, Error };
    Status status = Status::Error;
    SimOptions options;
    QString message; // the help text, or what is wrong
};

// arguments as main() gets them, the program name first.
SimOptionsResult parseSimOptions(const QStringList& arguments);
