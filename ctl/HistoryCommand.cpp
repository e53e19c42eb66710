/*
 * Shows what the history database holds about modules. run() hands "import" and "export" to their
 * own commands; everything else goes to timeline(), which turns the arguments into a
 * HistoryFilter, opens the store and then prints the events or has the last calibration's
 * certificate drawn. The command line is checked in full before the database is touched. A
 * database file that does not exist counts as an empty history, not as an error.
 */
#include "ctl/HistoryCommand.h"

#include "ctl/CertificateModule.h"
#include "ctl/Console.h"
#include "ctl/HistoryExportCommand.h"
#include "ctl/HistoryImportCommand.h"
#include "ctl/TextTable.h"

#include "calibrate/CalibrationHistory.h"
#include "device/RegisterMap.h"
#include "history/HistoryCsv.h"
#include "history/HistoryJson.h"
#include "history/HistoryStore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kDb = QStringLiteral("db");
const QString kJson = QStringLiteral("json");
const QString kSince = QStringLiteral("since");
const QString kKind = QStringLiteral("kind");
const QString kVerdict = QStringLiteral("verdict");
const QString kCertificate = QStringLiteral("certificate");
const QString kCsv = QStringLiteral("csv");

// A module never seen exits as a module that does not answer: there is nothing of it to show.
constexpr ExitCode kNoHistory = ExitCode::NoReply;

QString dash(const QString& s)
{
    return s.isEmpty() ? QStringLiteral("-") : s;
}

// Qt's ISO format leaves the offset out for a time kept as local time, so the time is first
// converted to one with a fixed offset. 08:00 local at two hours ahead of UTC then reads
// 2026-12-01T08:00:00+02:00.
QString timeText(const QDateTime& t)
{
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

QString who(const HistoryEvent& e)
{
    QStringList parts;
    for (const QString& s : {e.operatorName, e.bench})
        if (!s.isEmpty())
            parts << s;
    return dash(parts.join(QStringLiteral(", ")));
}

// Without a version the join leaves a trailing space, and without both a lone space; trimming
// makes the latter empty, so that dash() sees it.
QString toolText(const HistoryEvent& e)
{
    return dash(QStringList({e.tool, e.toolVersion}).join(QLatin1Char(' ')).trimmed());
}

// The module column is put in front of the header and of each row under the same condition; the
// two must stay in step or the cells shift against their titles.
void printTable(const QVector<HistoryEvent>& events, bool withModule)
{
    QStringList header{QStringLiteral("time"), QStringLiteral("kind"),   QStringLiteral("verdict"),
                       QStringLiteral("tool"), QStringLiteral("who"),    QStringLiteral("values"),
                       QStringLiteral("file"), QStringLiteral("summary")};
    if (withModule)
        header.prepend(QStringLiteral("module"));
    TextTable table(header);
    for (const HistoryEvent& e : events) {
        QStringList row{timeText(e.time), kindName(e.kind), dash(e.verdict),
                        toolText(e),      who(e),           dash(HistoryCsv::valuesText(e.values)),
                        dash(e.filePath), dash(e.summary)};
        if (withModule)
            row.prepend(moduleIdShown(e.moduleId));
        table.addRow(row);
    }
    Console::out(table.text());
}

void printJson(const QVector<HistoryEvent>& events)
{
    QJsonArray list;
    for (const HistoryEvent& e : events)
        list.append(toJson(e));
    Console::out(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
}

std::optional<QDateTime> sinceFrom(const QString& text)
{
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid())
        return day.startOfDay();
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

} // namespace

QList<QCommandLineOption> HistoryCommand::options()
{
    QList<QCommandLineOption> all = {
        {kDb, QStringLiteral("The history database (default: the batch database in the data folder)."),
         QStringLiteral("file")},
        {kJson, QStringLiteral("The events as a JSON array.")},
        {kSince, QStringLiteral("Events from this local date or time on (2026-12-01, 2026-12-01T08:00)."),
         QStringLiteral("date")},
        {kKind,
         QStringLiteral("Events of this kind: batch-configured, calibrated, chamber-run, soak-run, written."),
         QStringLiteral("kind")},
        {kVerdict, QStringLiteral("Events with this verdict: PASS or FAIL."), QStringLiteral("verdict")},
        {kCertificate, QStringLiteral("Draw the module's last calibration certificate again, as PDF."),
         QStringLiteral("file")},
        {kCsv, QStringLiteral("export: the CSV file to write."), QStringLiteral("file")},
    };
    return all;
}

QString HistoryCommand::databasePath(const Invocation& invocation)
{
    return invocation.isSet(kDb) ? invocation.value(kDb) : HistoryStore::defaultPath();
}

// Fills in only the fields whose options were given. On false the message has already been
// printed, and the filter may be half filled and must not be used.
bool HistoryCommand::filterFrom(const Invocation& in, HistoryFilter& filter)
{
    if (in.isSet(kSince)) {
        filter.since = sinceFrom(in.value(kSince));
        if (!filter.since) {
            Console::message(
                QStringLiteral("--since takes a date such as 2026-12-01, not \"%1\"").arg(in.value(kSince)));
            return false;
        }
    }
    if (in.isSet(kKind)) {
        filter.kind = kindFromName(in.value(kKind));
        // An unknown name leaves the field empty, which is also how "no filter" looks. Without
        // this check a mistyped kind would list events of all kinds.
        if (!filter.kind) {
            Console::message(
                QStringLiteral("--kind takes batch-configured, calibrated, chamber-run, soak-run or "
                               "written, not \"%1\"")
                    .arg(in.value(kKind)));
            return false;
        }
    }
    if (in.isSet(kVerdict)) {
        // Compared in upper case, so "pass" is accepted and reaches the filter as "PASS".
        filter.verdict = in.value(kVerdict).toUpper();
        if (filter.verdict != QLatin1String("PASS") && filter.verdict != QLatin1String("FAIL")) {
            Console::message(
                QStringLiteral("--verdict takes PASS or FAIL, not \"%1\"").arg(in.value(kVerdict)));
            return false;
        }
    }
    return true;
}

// Has three results. True means the store is open; false with *missing set means there is no file,
// and nothing is printed; false with *missing clear means the open failed and the reason has been
// printed. The file is looked for first, so open() is never called on a path where nothing exists.
bool HistoryCommand::openExisting(const Invocation& invocation, HistoryStore& store, bool* missing)
{
    const QString path = databasePath(invocation);
    *missing = !QFileInfo::exists(path);
    if (*missing)
        return false;
    if (store.open(path))
        return true;
    Console::message(store.error());
    return false;
}

ExitCode HistoryCommand::run()
{
    const QStringList& words = m_invocation.arguments;
    // Both words are tested before the argument count, since import and export deal with the
    // arguments after them on their own.
    if (!words.isEmpty() && words.first() == QLatin1String("import"))
        return HistoryImportCommand(m_invocation).run();
    if (!words.isEmpty() && words.first() == QLatin1String("export"))
        return HistoryExportCommand(m_invocation).run();
    if (words.size() > 1) {
        Console::message(
            QStringLiteral("history takes one module ID, \"import\" or \"export\" (kt70ctl history --help)"));
        return ExitCode::UsageOrBadValue;
    }
    return timeline();
}

ExitCode HistoryCommand::timeline()
{
    const QStringList& words = m_invocation.arguments;
    HistoryFilter filter;
    if (!words.isEmpty()) {
        filter.moduleId = parseModuleId(words.first());
        if (!filter.moduleId) {
            Console::message(QStringLiteral("a module ID is 0..65535, in decimal or as 0x5A3C, not \"%1\"")
                                 .arg(words.first()));
            return ExitCode::UsageOrBadValue;
        }
    } else if (m_invocation.isSet(kCertificate)) {
        Console::message(QStringLiteral("--certificate needs the module's ID"));
        return ExitCode::UsageOrBadValue;
    }
    if (!filterFrom(m_invocation, filter))
        return ExitCode::UsageOrBadValue;
    HistoryStore store;
    bool missing = false;
    // Only a database that exists but does not open ends the command here. With no file and no
    // module ID it goes on to print an empty list and exits with success.
    if (!openExisting(m_invocation, store, &missing) && !missing)
        return ExitCode::UsageOrBadValue;
    // missing is tested first, so the store is not asked about a module when it was never opened.
    // A known module whose events are all filtered out passes this check and gets an empty list,
    // not kNoHistory.
    if (filter.moduleId && (missing || !store.knows(*filter.moduleId))) {
        Console::message(QStringLiteral("no history for module %1").arg(moduleIdShown(*filter.moduleId)));
        return kNoHistory;
    }
    // moduleId holds a value here, because --certificate without an ID was refused above, and the
    // store is open, because a missing database has already returned. --since, --kind and
    // --verdict are checked but do not narrow the search for the certificate.
    if (m_invocation.isSet(kCertificate))
        return certificate(store, *filter.moduleId);
    const QVector<HistoryEvent> events = missing ? QVector<HistoryEvent>() : store.events(filter);
    // A failed query shows only in error(); without this check it would pass for an empty history.
    if (!store.error().isEmpty()) {
        Console::message(store.error());
        return ExitCode::UsageOrBadValue;
    }
    if (m_invocation.isSet(kJson))
        printJson(events);
    else
        printTable(events, !filter.moduleId);
    return ExitCode::Success;
}

// Goes through the module's calibrated events and keeps the latest one visited that yields a
// record, so the result depends on forEach() passing the events oldest first. Events without a
// usable record are skipped and do not displace an earlier one.
ExitCode HistoryCommand::certificate(HistoryStore& store, quint16 moduleId)
{
    HistoryFilter filter;
    filter.moduleId = moduleId;
    filter.kind = HistoryKind::Calibrated;
    std::optional<CalibrationRecord> last;
    QDateTime when; // as the history keeps it, with its offset
    store.forEach(filter, [&last, &when](const HistoryEvent& e) {
        if (const std::optional<CalibrationRecord> r = CalibrationHistory::record(e)) {
            // Set together, so that the time printed at the end belongs to the record that was
            // drawn.
            last = r;
            when = e.time;
        }
    });
    if (!last) {
        Console::message(
            QStringLiteral("module %1 has no calibration in its history").arg(moduleIdShown(moduleId)));
        return kNoHistory;
    }
    const QString path = m_invocation.value(kCertificate);
    QString error;
    if (!CertificateModule::write(*last, path, &error)) {
        Console::message(QStringLiteral("certificate: %1").arg(error));
        return ExitCode::UsageOrBadValue;
    }
    Console::line(QStringLiteral("certificate %1 (calibration of %2, channel %3)")
                      .arg(path, timeText(when))
                      .arg(last->channel));
    return ExitCode::Success;
}
