#include "history/HistorySchema.h"

#include "history/UnitEvents.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace {

// The batch's tables as they have always been, so that a batch of an earlier release still writes here.
const char* const kUnitTables[] = {
    "CREATE TABLE IF NOT EXISTS units ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " batch TEXT NOT NULL, time TEXT NOT NULL, operator TEXT NOT NULL, bench TEXT NOT NULL,"
    " profile_name TEXT NOT NULL, profile_sha256 TEXT NOT NULL, module_id INTEGER,"
    " verdict TEXT NOT NULL CHECK (verdict IN ('PASS', 'FAIL')), failed_step TEXT, reason TEXT NOT NULL,"
    " duplicate INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS unit_values ("
    " unit_id INTEGER NOT NULL REFERENCES units(id), param TEXT NOT NULL,"
    " before REAL, written REAL, read_back REAL, PRIMARY KEY (unit_id, param))",
    "CREATE TABLE IF NOT EXISTS unit_checks ("
    " unit_id INTEGER NOT NULL REFERENCES units(id), param TEXT NOT NULL,"
    " reference REAL NOT NULL, band REAL NOT NULL, measured REAL, pass INTEGER NOT NULL,"
    " PRIMARY KEY (unit_id, param))",
    "CREATE INDEX IF NOT EXISTS units_module ON units(module_id)",
    "CREATE TABLE IF NOT EXISTS probe (x INTEGER)",
};

const char* const kHistoryTables[] = {
    "CREATE TABLE events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " module_id INTEGER NOT NULL CHECK (module_id BETWEEN 0 AND 65535),"
    " kind TEXT NOT NULL, time TEXT NOT NULL, time_ms INTEGER NOT NULL,"
    " tool TEXT NOT NULL, tool_version TEXT NOT NULL, operator TEXT NOT NULL, bench TEXT NOT NULL,"
    " line TEXT NOT NULL, verdict TEXT NOT NULL, summary TEXT NOT NULL,"
    " file_path TEXT NOT NULL, file_sha256 TEXT NOT NULL, detail TEXT NOT NULL,"
    " source_key TEXT UNIQUE)",
    "CREATE TABLE event_values ("
    " event_id INTEGER NOT NULL REFERENCES events(id), param TEXT NOT NULL,"
    " before REAL, written REAL, read_back REAL, PRIMARY KEY (event_id, param))",
    // One module's timeline is one range of this index.
    "CREATE INDEX events_module_time ON events(module_id, time_ms)",
    "CREATE TABLE imported_files ("
    " sha256 TEXT PRIMARY KEY, path TEXT NOT NULL, time TEXT NOT NULL, events INTEGER NOT NULL)",
};

struct Step {
    QSqlDatabase db;
    QString* error;

    bool exec(const QString& sql) const
    {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        *error = q.lastError().databaseText();
        if (error->isEmpty())
            *error = q.lastError().text();
        return false;
    }

    std::optional<qint64> number(const QString& sql) const
    {
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            return q.value(0).toLongLong();
        *error = q.lastError().databaseText();
        if (error->isEmpty())
            *error = q.lastError().text();
        return std::nullopt;
    }
};

bool hasTable(const Step& step, const char* name)
{
    return step.number(
                   QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                       .arg(QLatin1String(name)))
               .value_or(0) > 0;
}

bool createEverything(const Step& step)
{
    if (!HistorySchema::createUnitTables(step.db, step.error))
        return false;
    for (const char* sql : kHistoryTables) {
        if (!step.exec(QLatin1String(sql)))
            return false;
    }
    return true;
}

// Version 0 to 1: the history tables beside the units, every unit with an ID an event of its module.
bool migrateFromZero(const Step& step)
{
    if (!createEverything(step))
        return false;
    QSqlQuery units(step.db);
    units.setForwardOnly(true);
    if (!units.exec(QStringLiteral("SELECT id FROM units WHERE module_id IS NOT NULL ORDER BY id"))) {
        *step.error = units.lastError().databaseText();
        return false;
    }
    while (units.next()) {
        if (!UnitEvents::insertEvent(step.db, units.value(0).toLongLong(), {}, step.error))
            return false;
    }
    return true;
}

// The journal mode the file is in ("wal" once any opener has switched it); busy when another process
// had the file at that moment.
QString journalMode(const Step& step, const QString& sql, bool* busy)
{
    QSqlQuery q(step.db);
    *busy = false;
    if (q.exec(sql) && q.next())
        return q.value(0).toString().toLower();
    const QString code = q.lastError().nativeErrorCode();
    *busy = code == QLatin1String("5") || code == QLatin1String("6"); // SQLITE_BUSY, SQLITE_LOCKED
    *step.error = q.lastError().databaseText();
    return QString();
}

// Readers and writers at once: the window and kt70ctl may both have it open. Switching a file into WAL
// takes it whole for a moment, and SQLite answers "database is locked" at once, without waiting, while
// another process has it open; so the switch is tried again for a while, until one of them has made it.
bool useWal(const Step& step, const QString& path)
{
    constexpr int kSwitchMs = 10'000;
    const QDeadlineTimer deadline(kSwitchMs);
    bool busy = false;
    bool wal = journalMode(step, QStringLiteral("PRAGMA journal_mode"), &busy) == QLatin1String("wal");
    while (!wal) {
        wal = journalMode(step, QStringLiteral("PRAGMA journal_mode = WAL"), &busy) == QLatin1String("wal");
        if (wal || !busy || deadline.hasExpired())
            break;
        QThread::msleep(5);
    }
    if (wal && step.exec(QStringLiteral("PRAGMA synchronous = FULL")))
        return true;
    if (step.error->isEmpty())
        *step.error = QStringLiteral("the file stays out of WAL mode");
    *step.error = QStringLiteral("%1 cannot be written: %2").arg(path, *step.error);
    return false;
}

} // namespace

bool HistorySchema::createUnitTables(QSqlDatabase db, QString* error)
{
    const Step step{db, error};
    for (const char* sql : kUnitTables) {
        if (!step.exec(QLatin1String(sql)))
            return false;
    }
    return true;
}

QString HistorySchema::backupPath(const QString& path, int version)
{
    const QString first = QStringLiteral("%1.v%2.bak").arg(path).arg(version);
    QString candidate = first;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1.v%2-%3.bak").arg(path).arg(version).arg(n);
    return candidate;
}

bool HistorySchema::prepare(QSqlDatabase db, const QString& path, QString* error)
{
    const Step step{db, error};
    // Reading the header proves it a database before anything is written to it.
    const std::optional<qint64> version = step.number(QStringLiteral("PRAGMA user_version"));
    const std::optional<qint64> objects = step.number(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    if (!version || !objects) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(path, *error);
        return false;
    }
    if (*version > kVersion) {
        *error = QStringLiteral("%1 was made by a newer kt70tool: its history is version %2, this one reads "
                                "up to version %3")
                     .arg(path)
                     .arg(*version)
                     .arg(kVersion);
        return false;
    }
    if (*version<kVersion&& * objects> 0 && !hasTable(step, "units")) {
        *error = QStringLiteral("%1 is a database, but not one of kt70tool's: it is left alone").arg(path);
        return false;
    }
    if (*version == kVersion)
        return useWal(step, path);
    if (*objects > 0) {
        const QString backup = backupPath(path, int(*version));
        QSqlQuery copy(db);
        copy.prepare(QStringLiteral("VACUUM INTO ?"));
        copy.addBindValue(backup);
        if (!copy.exec()) {
            *error = QStringLiteral("%1 was not migrated: no backup copy at %2: %3")
                         .arg(path, backup, copy.lastError().databaseText());
            return false;
        }
    }
    if (!useWal(step, path))
        return false;
    // The write lock first, then the version again: another process may have migrated meanwhile.
    if (!step.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *error = QStringLiteral("%1 was not migrated: %2").arg(path, *error);
        return false;
    }
    const std::optional<qint64> now = step.number(QStringLiteral("PRAGMA user_version"));
    const bool done =
        now && (*now == kVersion || (migrateFromZero(step) &&
                                     step.exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersion))));
    if (!done) {
        const QString why = *error;
        step.exec(QStringLiteral("ROLLBACK"));
        *error = QStringLiteral("%1 was not migrated, nothing in it changed: %2").arg(path, why);
        return false;
    }
    if (step.exec(QStringLiteral("COMMIT")))
        return true;
    // The commit's reason, not the rollback's ("no transaction is active" once SQLite has given up).
    const QString why = *error;
    step.exec(QStringLiteral("ROLLBACK"));
    *error = QStringLiteral("%1 was not migrated: %2").arg(path, why);
    return false;
}
