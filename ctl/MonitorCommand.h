#pragma once

#include "ctl/Invocation.h"
#include "ctl/MonitorLoop.h"

#include "device/Param.h"
#include "device/Reading.h"
#include "record/PollOutcome.h"

#include <QCommandLineOption>
#include <QVector>

// kt70ctl monitor [PARAM...]: one CSV row per poll on stdout (and appended to --csv FILE), failures
// included, until --count rows or Ctrl-C, which flushes and exits 0.
class MonitorCommand {
public:
    static QList<QCommandLineOption> options();
    explicit MonitorCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

    // One poll's row values and outcome from what the read got: a reading that is missing or reads as
    // a sensor fault is empty, never a number.
    static MonitorLoop::Sample sampleOf(const ReadResult& result, const QVector<Param>& params);

private:
    const Invocation& m_invocation;
};
