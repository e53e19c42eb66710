/*
 * Writes the events that pass the command's filters to a CSV file. HistoryCommand supplies the
 * filter and the open store, and rows go from the store straight into a QSaveFile. The target is
 * replaced at commit, so a failed read leaves an earlier export as it was.
 */
#include "ctl/HistoryExportCommand.h"

#include "ctl/Console.h"
#include "ctl/HistoryCommand.h"

#include "history/HistoryCsv.h"
#include "history/HistoryStore.h"

#include <QSaveFile>

ExitCode HistoryExportCommand::run()
{
    const QString csv = QStringLiteral("csv");
    if (!m_invocation.isSet(csv) || m_invocation.arguments.size() != 1) {
        Console::message(QStringLiteral("export takes --csv FILE (kt70ctl history --help)"));
        return ExitCode::UsageOrBadValue;
    }
    HistoryFilter filter;
    if (!HistoryCommand::filterFrom(m_invocation, filter))
        return ExitCode::UsageOrBadValue;
    HistoryStore store;
    bool missing = false;
    // A missing database is no error: forEach is skipped below, the file gets its header row alone
    // and the count is 0.
    if (!HistoryCommand::openExisting(m_invocation, store, &missing) && !missing)
        return ExitCode::UsageOrBadValue;
    const QString path = m_invocation.value(csv);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Console::message(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return ExitCode::UsageOrBadValue;
    }
    file.write(HistoryCsv::headerRow().toUtf8() + '\n');
    int rows = 0;
    const bool read = missing || store.forEach(filter, [&](const HistoryEvent& e) {
        file.write(HistoryCsv::row(e).toUtf8() + '\n');
        ++rows;
    });
    if (!read) {
        Console::message(store.error());
        file.cancelWriting();
        return ExitCode::UsageOrBadValue;
    }
    // commit also fails when an earlier write did, so the writes above need no check of their own.
    if (!file.commit()) {
        Console::message(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return ExitCode::UsageOrBadValue;
    }
    Console::line(QStringLiteral("%1 events in %2").arg(rows).arg(path));
    return ExitCode::Success;
}
