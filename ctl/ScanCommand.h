#pragma once

#include "ctl/Invocation.h"

#include <QCommandLineOption>

#include <optional>

// kt70ctl scan: which stations answer on one RS-485 line, each with its hardware ID. One read of the
// ID per station; a silent station costs one short timeout.
class ScanCommand {
public:
    static QList<QCommandLineOption> options();
    explicit ScanCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

    struct Range {
        int first = 1;
        int last = 247;
    };
    // "1-247", "5", "10-20"; nothing outside 1..247 or reversed.
    static std::optional<Range> parseRange(const QString& text);

private:
    const Invocation& m_invocation;
};
