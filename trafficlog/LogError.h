#pragma once

#include <QString>

// Every way the traffic log, the monitor's save and the log reader can fail; made into text only
// by describe() below.
enum class LogError {
    FolderUnwritable, // the log folder cannot be created or written
    FileUnwritable,   // a file cannot be opened for writing
    WriteFailed,      // a write did not complete (a full disk, a lost drive)
    LogFull,          // the size cap was reached; nothing more is written until the next day
    FileUnreadable,   // a file to read cannot be opened
    BadOption,        // a command-line option the log reader cannot use
};

// The sentence for the monitor, the status line or the command line; path names the file or
// folder concerned (for BadOption: the option and its value).
QString describe(LogError error, const QString& path);
