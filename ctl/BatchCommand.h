#pragma once

#include "ctl/Invocation.h"

#include "batch/UnitRecord.h"

#include <QCommandLineOption>
#include <QVector>

struct BatchProfile;
class BatchRunner;

// kt70ctl batch PROFILE --db FILE: the production loop on a terminal. Each unit is prompted for, run
// through the batch steps with a progress line per step, and stored; q or end of input ends the batch
// with its figures. --once runs the one module attached and exits with its verdict. A unit the database
// could not take ends the batch before the next module is asked for, and counts as failed.
class BatchCommand {
public:
    static QList<QCommandLineOption> options();
    explicit BatchCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

private:
    ExitCode loop(BatchRunner& runner);
    UnitRecord runUnit(BatchRunner& runner, int number);

    const Invocation& m_invocation;
    QVector<UnitRecord> m_units; // this run's units as they ended, recorded or not
};

// What a failed unit ends `kt70ctl batch --once` with: its step says what kind of failure it was.
ExitCode exitCodeForUnit(const UnitRecord& unit);
