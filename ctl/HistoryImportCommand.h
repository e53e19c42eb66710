#pragma once

#include "ctl/Invocation.h"

#include <QStringList>

// kt70ctl history import [FOLDER|FILE...]: earlier batch databases, calibration logs and points, and
// poll records with verdict lines into the history; by default from the folders the tools write them
// to. One line per file taken or refused, then the totals; exit 1 when a file could not be read.
class HistoryImportCommand {
public:
    explicit HistoryImportCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

    // The tool's and kt70ctl's data folders and the user's documents folder.
    static QStringList defaultFolders();

private:
    const Invocation& m_invocation;
};
