#pragma once

#include "ctl/Invocation.h"

#include <QCommandLineOption>
#include <QStringList>

#include <optional>
#include <vector>

class ComPortMap;

// kt70ctl detect: port x baud rate x station of every module attached. Every port is swept on its own
// and all ports side by side; each tries the module's common rates, then the others fastest first. The
// first module found and identified ends the sweep, unless every port and rate is asked for (--all). A
// gateway's address as --port is scanned for stations instead, the rate being the gateway's.
class DetectCommand {
public:
    static QList<QCommandLineOption> options();
    explicit DetectCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

    // "COM1,COM3-COM5,7,/dev/ttyUSB0" as port names; nothing for a piece that is neither.
    static std::optional<QStringList> parsePorts(const QString& text);
    // COM1..COM16 (where USB adapters appear) that have a device behind them.
    static QStringList defaultPorts(const ComPortMap& map);
    // The module's rates, the common ones first, then fastest first; its "unsupported" position left out.
    static std::vector<int> moduleRates();

private:
    ExitCode scanGateway();

    const Invocation& m_invocation;
};
