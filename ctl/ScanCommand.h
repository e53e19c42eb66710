#pragma once

#include "ctl/Invocation.h"

#include <QCommandLineOption>

#include <optional>

class Session;

// kt70ctl scan: which stations answer on one RS-485 line, each with its hardware ID. One read of the
// ID per station; a silent station costs one short timeout. Behind a gateway, its exceptions 0A and
// 0B say that no station answers at that address.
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
    // Asks every station of range on the session's line for its ID and prints those that answer.
    static ExitCode scanStations(Session& session, Range range, bool json);

private:
    const Invocation& m_invocation;
};
