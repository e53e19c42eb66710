#pragma once

#include "chamber/ChamberModule.h"
#include "ctl/Invocation.h"

#include <QCommandLineOption>
#include <QVector>

#include <optional>
#include <vector>

// kt70ctl chamber: many modules on one RS-485 line, polled in turn for a chamber run, ending with one
// line per module: station, ID, PASS, FAIL or NOT JUDGED and the first criterion that failed (or why
// nothing was judged).
class ChamberCommand {
public:
    static QList<QCommandLineOption> options();
    explicit ChamberCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

    // "1,2,5-8": ascending, each once, inside 1..247; nothing for anything else.
    static std::optional<QVector<int>> parseStations(const QString& text);
    // FAIL over NOT JUDGED over PASS: one FAIL makes the run fail whatever the others found.
    static ExitCode exitCodeFor(const std::vector<ChamberModule>& modules);

private:
    const Invocation& m_invocation;
};
