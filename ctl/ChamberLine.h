#pragma once

#include "ctl/ExitCode.h"
#include "ctl/Invocation.h"
#include "ctl/LineOptions.h"

#include <QString>

#include <memory>

class Clock;
class Session;
class TransactionEngine;

// The chamber command's line: a Session kept behind a wall, because the device core's typed readings
// and the poll record's Reading enum share a name and cannot meet in one file.
class ChamberLine {
public:
    // The invocation's line options; nothing, with the reason on stderr, when they are bad.
    static std::optional<LineOptions> lineOptions(const Invocation& invocation);

    ChamberLine(const LineOptions& options, std::chrono::milliseconds turnaround);
    ~ChamberLine();

    ExitCode open();
    QString lineText() const;
    TransactionEngine& engine();
    Clock& clock();

private:
    std::unique_ptr<Session> m_session;
};
