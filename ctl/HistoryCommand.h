#pragma once

#include "ctl/Invocation.h"

#include <QCommandLineOption>

class HistoryStore;
struct HistoryFilter;

// kt70ctl history ID [--json] [--since DATE] [--kind KIND] [--verdict V] [--certificate FILE]: one
// module's timeline. Without an ID the filters run over every module; `history import` and `history
// export` are commands of their own (HistoryImportCommand, HistoryExportCommand). --db names the file;
// the default is the one the window and kt70ctl batch write.
class HistoryCommand {
public:
    static QList<QCommandLineOption> options();
    explicit HistoryCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

    // --db, or the default file.
    static QString databasePath(const Invocation& invocation);
    // The filters from --since, --kind and --verdict; false with the reason said on stderr.
    static bool filterFrom(const Invocation& invocation, HistoryFilter& filter);
    // Opens an existing database (never making one to read from it); false with the reason said.
    static bool openExisting(const Invocation& invocation, HistoryStore& store, bool* missing);

private:
    ExitCode timeline();
    ExitCode certificate(HistoryStore& store, quint16 moduleId);

    const Invocation& m_invocation;
};
