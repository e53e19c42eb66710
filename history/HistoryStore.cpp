/*
 * Turns history events into rows of one SQLite file and back: an insert writes an event row and
 * then its value rows, and a read builds one SELECT from the filter and fetches each event's
 * values with a second statement. Each store owns a named connection and looks it up by that name
 * for every operation, so open has to succeed first. add wraps insert in a transaction, while
 * insert leaves the transaction to its caller and so can join a larger one.
 */
#include "history/HistoryStore.h"

#include "history/HistoryConnection.h"

#include <QDir>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <atomic>

namespace {

const QString kFileName = QStringLiteral("kt70tool/units.sqlite");
// Two writers wait for each other rather than fail: a batch unit takes milliseconds.
QVariant nullable(const std::optional<double>& v)
{
    // A missing reading is bound as a typed NULL, so that it stays distinct from a measured 0.0.
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

std::optional<double> optionalDouble(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// Qt binds a null string as NULL; the text columns hold empty text instead.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// eventFrom reads these columns by position, so a change of order or a new column has to be made
// in both places. time_ms is left out because it holds the same instant as time and serves for
// filtering and sorting alone.
const QString kColumns = QStringLiteral(
    "id, module_id, kind, time, tool, tool_version, operator, bench, line, verdict, summary, file_path,"
    " file_sha256, detail, source_key");

HistoryEvent eventFrom(const QSqlQuery& q)
{
    HistoryEvent e;
    e.rowId = q.value(0).toLongLong();
    e.moduleId = quint16(q.value(1).toInt());
    // A kind name this build does not know still yields an event, shown as Written, rather than
    // losing the row.
    e.kind = kindFromName(q.value(2).toString()).value_or(HistoryKind::Written);
    e.time = QDateTime::fromString(q.value(3).toString(), Qt::ISODateWithMs);
    e.tool = q.value(4).toString();
    e.toolVersion = q.value(5).toString();
    e.operatorName = q.value(6).toString();
    e.bench = q.value(7).toString();
    e.line = q.value(8).toString();
    e.verdict = q.value(9).toString();
    e.summary = q.value(10).toString();
    e.filePath = q.value(11).toString();
    e.fileSha256 = q.value(12).toString();
    // Text that is not a JSON object comes back as an empty detail, without an error.
    e.detail = QJsonDocument::fromJson(q.value(13).toString().toUtf8()).object();
    e.sourceKey = q.value(14).toString();
    return e;
}

// A statement with its values; binds stand in the order of the question marks in sql.
struct Query {
    QString sql;
    QVariantList binds;
};

// Adds a condition and its value together for each field that is set, which keeps the two lists in
// step. Module 23100 with verdict FAIL gives "WHERE module_id = ? AND verdict = ?" and the binds
// 23100, "FAIL"; an empty filter gives no WHERE and reads everything.
Query selectFor(const HistoryFilter& f)
{
    QStringList where;
    Query q;
    if (f.moduleId) {
        where << QStringLiteral("module_id = ?");
        q.binds << int(*f.moduleId);
    }
    if (f.since) {
        where << QStringLiteral("time_ms >= ?");
        // Compared as an instant in milliseconds, so the offsets of the two times do not matter;
        // the bound itself is included.
        q.binds << f.since->toMSecsSinceEpoch();
    }
    if (f.kind) {
        where << QStringLiteral("kind = ?");
        q.binds << kindName(*f.kind);
    }
    if (!f.verdict.isEmpty()) {
        where << QStringLiteral("verdict = ?");
        q.binds << f.verdict;
    }
    // Without a module filter the rows come grouped by module, and by time within each module.
    // Events with the same millisecond fall back to id, which keeps their order stable.
    q.sql = QStringLiteral("SELECT %1 FROM events%2 ORDER BY %3time_ms, id")
                .arg(kColumns,
                     where.isEmpty() ? QString()
                                     : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                     f.moduleId ? QString() : QStringLiteral("module_id, "));
    return q;
}

} // namespace

HistoryStore::HistoryStore()
{
    // Qt keeps its connections in one registry by name, so two stores sharing a name would share a
    // connection. The counter numbers them from 1 and is atomic because stores may be made on
    // different threads.
    static std::atomic<int> counter{0};
    m_connection = QStringLiteral("kt70-history-%1").arg(++counter);
}

HistoryStore::~HistoryStore()
{
    close();
}

QString HistoryStore::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(kFileName);
}

QSqlDatabase HistoryStore::database() const
{
    // The false keeps the lookup from opening a closed connection by itself; callers have to be
    // ready for one that is not open.
    return QSqlDatabase::database(m_connection, false);
}

bool HistoryStore::isOpen() const
{
    return HistoryConnection::isOpen(m_connection);
}

bool HistoryStore::open(const QString& path)
{
    m_path = path;
    m_error.clear();
    return HistoryConnection::open(m_connection, path, &m_error);
}

void HistoryStore::close()
{
    HistoryConnection::close(m_connection);
}

// Writes the event row, then its values. New sets rowId, Failed sets it to 0, and Known leaves it
// as it was. A failure among the values comes after the event row is in, so the caller has to roll
// back to avoid half an event.
HistoryStore::Added HistoryStore::insert(QSqlDatabase db, HistoryEvent& e, QString* error)
{
    const auto failed = [&](const QSqlQuery& q) {
        if (error)
            *error = HistoryConnection::errorText(q.lastError());
        e.rowId = 0;
        return Added::Failed;
    };
    QSqlQuery q(db);
    // A source_key that is in already is no error here: the statement succeeds and affects no row,
    // which is what the Known test below looks for. The values that follow are bound in the order
    // of this column list.
    q.prepare(
        QStringLiteral("INSERT INTO events (module_id, kind, time, time_ms, tool, tool_version, operator,"
                       " bench, line, verdict, summary, file_path, file_sha256, detail, source_key)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT (source_key) DO NOTHING"));
    q.addBindValue(int(e.moduleId));
    q.addBindValue(kindName(e.kind));
    // Always with its offset, whatever kind of time it came as.
    q.addBindValue(e.time.toOffsetFromUtc(e.time.offsetFromUtc()).toString(Qt::ISODateWithMs));
    q.addBindValue(e.time.toMSecsSinceEpoch());
    for (const QString* s : {&e.tool, &e.toolVersion, &e.operatorName, &e.bench, &e.line, &e.verdict,
                             &e.summary, &e.filePath, &e.fileSha256})
        q.addBindValue(text(*s));
    q.addBindValue(QString::fromUtf8(QJsonDocument(e.detail).toJson(QJsonDocument::Compact)));
    // SQLite treats NULLs as distinct in a unique column, so any number of events without a key
    // can go in; bound as empty text, the second one would count as known.
    q.addBindValue(e.sourceKey.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(e.sourceKey));
    if (!q.exec())
        return failed(q);
    if (q.numRowsAffected() == 0)
        return Added::Known;
    // Taken before the value rows are inserted, as those would change the last insert id.
    e.rowId = q.lastInsertId().toLongLong();
    QSqlQuery v(db);
    v.prepare(QStringLiteral(
        "INSERT INTO event_values (event_id, param, before, written, read_back) VALUES (?, ?, ?, ?, ?)"));
    for (const HistoryValue& value : e.values) {
        v.addBindValue(e.rowId);
        v.addBindValue(text(value.param));
        v.addBindValue(nullable(value.before));
        v.addBindValue(nullable(value.written));
        v.addBindValue(nullable(value.readBack));
        if (!v.exec())
            return failed(v);
    }
    return Added::New;
}

// The event and its values in a transaction of their own. A Known event commits too, with nothing
// written.
HistoryStore::Added HistoryStore::add(HistoryEvent& event)
{
    QSqlDatabase db = database();
    if (!db.isOpen()) {
        m_error = QStringLiteral("no history database open");
        return Added::Failed;
    }
    if (!db.transaction()) {
        m_error = HistoryConnection::errorText(db.lastError());
        return Added::Failed;
    }
    const Added added = insert(db, event, &m_error);
    if (added == Added::Failed) {
        db.rollback();
        return added;
    }
    if (!db.commit()) {
        m_error = HistoryConnection::errorText(db.lastError());
        db.rollback();
        // insert had set rowId, but after the rollback no such row exists.
        event.rowId = 0;
        return Added::Failed;
    }
    return added;
}

// Hands events over while the query is still running, so take sees them one by one and those given
// before a failure stay given.
bool HistoryStore::forEach(const HistoryFilter& filter, const std::function<void(const HistoryEvent&)>& take)
{
    const QSqlDatabase db = database();
    const Query select = selectFor(filter);
    QSqlQuery q(db);
    // Forward only spares Qt from caching the rows already passed, which keeps memory flat on a
    // long history.
    q.setForwardOnly(true);
    q.prepare(select.sql);
    for (const QVariant& bind : select.binds)
        q.addBindValue(bind);
    if (!q.exec()) {
        m_error = HistoryConnection::errorText(q.lastError());
        return false;
    }
    QSqlQuery v(db);
    v.setForwardOnly(true);
    v.prepare(QStringLiteral(
        "SELECT param, before, written, read_back FROM event_values WHERE event_id = ? ORDER BY rowid"));
    while (q.next()) {
        HistoryEvent e = eventFrom(q);
        v.addBindValue(e.rowId);
        if (!v.exec()) {
            m_error = HistoryConnection::errorText(v.lastError());
            return false;
        }
        while (v.next())
            e.values.push_back({v.value(0).toString(), optionalDouble(v.value(1)), optionalDouble(v.value(2)),
                                optionalDouble(v.value(3))});
        take(e);
    }
    // next() returns false at the end and on an error alike; only lastError tells a complete read
    // from a broken one.
    if (q.lastError().isValid()) {
        m_error = HistoryConnection::errorText(q.lastError());
        return false;
    }
    return true;
}

// A read that fails part way gives the events up to that point, with the reason in error().
QVector<HistoryEvent> HistoryStore::events(const HistoryFilter& filter)
{
    QVector<HistoryEvent> out;
    forEach(filter, [&out](const HistoryEvent& e) { out.push_back(e); });
    return out;
}

bool HistoryStore::knows(quint16 moduleId)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT 1 FROM events WHERE module_id = ? LIMIT 1"));
    q.addBindValue(int(moduleId));
    return q.exec() && q.next();
}

bool HistoryStore::wasImported(const QString& sha256)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT 1 FROM imported_files WHERE sha256 = ?"));
    q.addBindValue(sha256);
    return q.exec() && q.next();
}

// Marking the same content again replaces its row, so one hash has one entry with the latest path,
// time and count.
bool HistoryStore::markImported(const QString& sha256, const QString& path, int events)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO imported_files (sha256, path, time, events) VALUES (?, ?, ?, ?)"));
    q.addBindValue(sha256);
    q.addBindValue(path);
    q.addBindValue(QDateTime::currentDateTime()
                       .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                       .toString(Qt::ISODateWithMs));
    q.addBindValue(events);
    if (q.exec())
        return true;
    m_error = HistoryConnection::errorText(q.lastError());
    return false;
}
