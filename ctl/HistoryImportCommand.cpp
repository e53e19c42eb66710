/*
 * Brings earlier records into the history database. The paths come from the command line or,
 * failing that, from the default folders; HistoryImport then runs four kinds of source over them
 * and reports file by file to a callback, which prints a line and keeps the totals for the closing
 * summary.
 */
#include "ctl/HistoryImportCommand.h"

#include "ctl/Console.h"
#include "ctl/HistoryCommand.h"

#include "calibrate/CalibrationLogSource.h"
#include "history/BatchDatabaseSource.h"
#include "history/HistoryImport.h"
#include "history/HistoryStore.h"
#include "history/PollRecordSource.h"
#include "record/PollCsv.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QStringList HistoryImportCommand::defaultFolders()
{
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QStringList folders;
    for (const QString& folder : {data.filePath(QStringLiteral("kt70tool")),
                                  data.filePath(QStringLiteral("kt70ctl")), PollCsv::defaultFolder()}) {
        // Folders that do not exist are dropped here, so the defaults do not meet the "no such
        // folder" refusal in run; the list may come back empty.
        if (QFileInfo(folder).isDir())
            folders << folder;
    }
    return folders;
}

ExitCode HistoryImportCommand::run()
{
    // The first argument is the word import itself; what follows are the paths.
    QStringList folders = m_invocation.arguments.mid(1);
    for (const QString& f : folders) {
        // All paths are checked before the database is opened, so a mistyped second path stops the
        // run before the first is imported.
        if (!QFileInfo::exists(f)) {
            Console::message(QStringLiteral("%1: no such folder or file").arg(f));
            return ExitCode::UsageOrBadValue;
        }
    }
    if (folders.isEmpty())
        folders = defaultFolders();
    HistoryStore store;
    if (!store.open(HistoryCommand::databasePath(m_invocation))) {
        Console::message(store.error());
        return ExitCode::UsageOrBadValue;
    }
    std::vector<std::unique_ptr<HistorySource>> sources;
    sources.push_back(std::make_unique<BatchDatabaseSource>());
    sources.push_back(std::make_unique<CalibrationLogSource>());
    sources.push_back(std::make_unique<CalibrationStoreSource>());
    sources.push_back(std::make_unique<PollRecordSource>());
    HistoryImport import(store, std::move(sources));
    int files = 0, added = 0, known = 0, taken = 0, unread = 0;
    const bool allRead = import.run(folders, [&](const HistoryImport::FileReport& r) {
        ++files;
        added += r.added;
        known += r.known;
        // A file taken before still counts in files and in known, but gets the short line and
        // skips the problem check.
        if (r.alreadyTaken) {
            ++taken;
            Console::line(QStringLiteral("%1: %2, taken before").arg(r.path, r.source));
            return;
        }
        Console::line(QStringLiteral("%1: %2, %3 new events, %4 known")
                          .arg(r.path, r.source)
                          .arg(r.added)
                          .arg(r.known));
        if (!r.problem.isEmpty()) {
            ++unread;
            Console::message(QStringLiteral("%1: could not read all of it: %2").arg(r.path, r.problem));
        }
    });
    Console::line(
        QStringLiteral("imported %1 new events from %2 files into %3 (%4 known, %5 files taken before, "
                       "%6 could not be read)")
            .arg(added)
            .arg(files)
            .arg(store.path())
            .arg(known)
            .arg(taken)
            .arg(unread));
    // The exit code follows what HistoryImport returns, not the unread counter, which serves the
    // summary.
    return allRead ? ExitCode::Success : ExitCode::UsageOrBadValue;
}
