// kt70sim: a simulated KT70 module on a pseudo-terminal. Run with --help for its options.
#include "serial/ComPortMap.h"
#include "sim/ControlInterpreter.h"
#include "sim/ControlSource.h"
#include "sim/NetServer.h"
#include "sim/PortLink.h"
#include "sim/PseudoTerminal.h"
#include "sim/ReadyLine.h"
#include "sim/RequestLog.h"
#include "sim/SimOptions.h"
#include "sim/SimServer.h"
#include "sim/StationBus.h"
#include "sim/StopSignals.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Hands the code back so that callers can report and return in one statement: 1 for a failure
// while setting up, 2 for a bad command line. Stderr keeps the message out of stdout, which
// carries the ready line and the acknowledgements.
int fail(const QString& message, int code)
{
    std::fprintf(stderr, "kt70sim: %s\n", qPrintable(message));
    return code;
}

// Links the device as asked; returns the COM number (0 for a link path of its own) or -1.
int linkDevice(const SimOptions& o, const QString& device, PortLink& link, QString* error)
{
    // A link path of its own takes precedence over a COM number. Success is 0 here, so callers
    // must test for a negative result, not for zero.
    if (!o.link.isEmpty())
        return link.create(o.link, device, error) ? 0 : -1;
    const ComPortMap map;
    if (o.com > 0)
        return link.create(map.overrideLink(o.com), device, error) ? o.com : -1;
    const int com = link.createFirstFree(map, ComPortMap::kFirstPort, device, error);
    return com > 0 ? com : -1;
}

// The stations behind a gateway on the network instead of a pseudo-terminal.
int serveNetwork(const SimOptions& o, const StopSignals& stopSignals)
{
    QString error;
    RequestLog log;
    if (!o.logFile.isEmpty() && !log.open(o.logFile, &error))
        return fail(error, 1);
    StationBus bus(o.module, o.stations);
    for (int i = 0; i < bus.size(); ++i)
        bus.station(i).setMuted(o.muted);
    ControlInterpreter interpreter(bus);
    NetServer server(bus, log, interpreter, o.replyDelay);
    // Both protocols may be asked for together; the first listener that fails ends the set-up with
    // its own error.
    if ((o.tcpListen && !server.listen(NetServer::Protocol::ModbusTcp, *o.tcpListen, &error)) ||
        (o.rtuTcpListen && !server.listen(NetServer::Protocol::RtuOverTcp, *o.rtuTcpListen, &error)))
        return fail(error, 1);
    ControlSource stdinControl;
    stdinControl.openStdin();
    ControlSource fifoControl;
    if (!o.controlFifo.isEmpty() && !fifoControl.openFifo(o.controlFifo, &error))
        return fail(error, 1);
    server.addControlSource(&stdinControl);
    // The descriptor stays negative when no FIFO was asked for, and the source is then left out.
    if (fifoControl.fd() >= 0)
        server.addControlSource(&fifoControl);
    const ReadyLine ready{0, QString(), QString(), o.module.line, o.module.station, o.stations};
    // Printed only once the listeners and control sources are open, so whoever reads this line can
    // connect at once. The flush gets it through a pipe without delay.
    std::printf("%s\n", qPrintable(ready.networkText(server.addresses())));
    std::fflush(stdout);
    return server.run(stopSignals.fd());
}

int serve(const SimOptions& o, const StopSignals& stopSignals)
{
    QString error;
    PseudoTerminal pty;
    // A missing signal descriptor is tested first and skips pty.open(), leaving error empty; that
    // is how the next line picks its message.
    if (stopSignals.fd() < 0 || !pty.open(&error))
        return fail(error.isEmpty() ? QStringLiteral("cannot watch for signals") : error, 1);
    RequestLog log;
    if (!o.logFile.isEmpty() && !log.open(o.logFile, &error))
        return fail(error, 1);
    // Local to this function, so the link lasts until serve() returns, whether by a later failure
    // or by the end of the loop.
    PortLink link;
    // Needs the slave's path, so it follows pty.open().
    const int com = linkDevice(o, pty.slavePath(), link, &error);
    if (com < 0)
        return fail(error, 1);

    StationBus bus(o.module, o.stations);
    // Mutes each station before the server runs, so not even the first request is answered.
    for (int i = 0; i < bus.size(); ++i)
        bus.station(i).setMuted(o.muted);
    ControlInterpreter interpreter(bus);
    ControlSource stdinControl;
    stdinControl.openStdin();
    ControlSource fifoControl;
    if (!o.controlFifo.isEmpty() && !fifoControl.openFifo(o.controlFifo, &error))
        return fail(error, 1);
    SimServer server(pty, bus, log, interpreter, {o.replyDelay, o.flood, o.floodFor});
    server.addControlSource(&stdinControl);
    if (fifoControl.fd() >= 0)
        server.addControlSource(&fifoControl);
    // The port is open, linked and ready for control commands by now, so a script may open it as
    // soon as it reads this line. Bytes that arrive before run() starts wait in the
    // pseudo-terminal.
    const ReadyLine ready{com, pty.slavePath(), link.path(), o.module.line, o.module.station, o.stations};
    std::printf("%s\n", qPrintable(ready.text()));
    std::fflush(stdout);
    return server.run(stopSignals.fd());
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything else, so that every thread inherits the blocked signals and a signal during set-up
    // still ends the serving loop, which removes the link.
    const StopSignals stopSignals;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KT70_VERSION));
    const SimOptionsResult parsed = parseSimOptions(app.arguments());
    switch (parsed.status) {
    case SimOptionsResult::Status::Help:
    case SimOptionsResult::Status::Version:
        // Printed as it stands, without an added newline, unlike the messages that go through
        // fail().
        std::printf("%s", qPrintable(parsed.message));
        return 0;
    case SimOptionsResult::Status::Error:
        return fail(parsed.message + QStringLiteral("\n(kt70sim --help lists the options)"), 2);
    case SimOptionsResult::Status::Run:
        break;
    }
    return parsed.options.network() ? serveNetwork(parsed.options, stopSignals)
                                    : serve(parsed.options, stopSignals);
}
