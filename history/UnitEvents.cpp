/*
 * Builds a history event from a batch unit's rows: the units row gives the event's own fields,
 * unit_values its values, and unit_checks a JSON array in its detail. insertEvent then adds the
 * tool and passes the event to the store's insert on the same connection, so it starts and ends no
 * transaction itself. An empty result with an empty reason means that the unit has no event, and
 * one with a reason means that reading failed.
 */
#include "history/UnitEvents.h"

#include "history/HistoryStore.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

std::optional<double> optionalDouble(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// A check that was not measured becomes JSON null, not 0.
QJsonValue jsonNumber(const QVariant& v)
{
    return v.isNull() ? QJsonValue() : QJsonValue(v.toDouble());
}

bool failed(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().databaseText();
    return false;
}

// Adds to an event that is already filled in: the values, then the checks under "checks" in
// detail, an empty array when there are none. On failure the event may hold part of them and is to
// be dropped.
bool readValues(QSqlDatabase db, qint64 unitRow, HistoryEvent& e, QString* error)
{
    QSqlQuery v(db);
    v.prepare(QStringLiteral(
        "SELECT param, before, written, read_back FROM unit_values WHERE unit_id = ? ORDER BY param"));
    v.addBindValue(unitRow);
    if (!v.exec())
        return failed(v, error);
    while (v.next())
        e.values.push_back({v.value(0).toString(), optionalDouble(v.value(1)), optionalDouble(v.value(2)),
                            optionalDouble(v.value(3))});
    QSqlQuery c(db);
    c.prepare(QStringLiteral(
        "SELECT param, reference, band, measured, pass FROM unit_checks WHERE unit_id = ? ORDER BY rowid"));
    c.addBindValue(unitRow);
    if (!c.exec())
        return failed(c, error);
    QJsonArray checks;
    while (c.next())
        checks.append(QJsonObject{{QStringLiteral("param"), c.value(0).toString()},
                                  {QStringLiteral("reference"), c.value(1).toDouble()},
                                  {QStringLiteral("band"), c.value(2).toDouble()},
                                  {QStringLiteral("measured"), jsonNumber(c.value(3))},
                                  {QStringLiteral("pass"), c.value(4).toInt() != 0}});
    e.detail.insert(QStringLiteral("checks"), checks);
    return true;
}

} // namespace

namespace UnitEvents {

// Takes the time as the text stored in the row, not parsed and formatted again, so that every copy
// of the row gives the same key.
QString sourceKey(const QString& batch, const QString& time, quint16 moduleId)
{
    return QStringLiteral("unit:%1|%2|%3").arg(batch, time).arg(moduleId);
}

std::optional<HistoryEvent> event(QSqlDatabase db, qint64 unitRow, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT batch, time, operator, bench, profile_name, profile_sha256, module_id,"
                             " verdict, failed_step, reason, duplicate FROM units WHERE id = ?"));
    q.addBindValue(unitRow);
    if (!q.exec()) {
        failed(q, error);
        return std::nullopt;
    }
    // Leaves *error untouched, which is how insertEvent tells a unit without an event from a
    // failed read.
    if (!q.next() || q.value(6).isNull())
        return std::nullopt;
    HistoryEvent e;
    e.moduleId = quint16(q.value(6).toInt());
    e.kind = HistoryKind::BatchConfigured;
    const QString batch = q.value(0).toString();
    const QString time = q.value(1).toString();
    e.time = QDateTime::fromString(time, Qt::ISODateWithMs);
    e.operatorName = q.value(2).toString();
    e.bench = q.value(3).toString();
    // The file fields hold the profile's name and hash here.
    e.filePath = q.value(4).toString();
    e.fileSha256 = q.value(5).toString();
    e.verdict = q.value(7).toString();
    const QString step = q.value(8).toString();
    const QString reason = q.value(9).toString();
    // Batch B7 failing at step verify for the reason "no answer" reads "batch B7: verify: no
    // answer"; with no reason it is just "batch B7".
    e.summary = reason.isEmpty() ? QStringLiteral("batch %1").arg(batch)
                                 : QStringLiteral("batch %1: %2: %3").arg(batch, step, reason);
    e.detail = QJsonObject{{QStringLiteral("batch"), batch},
                           {QStringLiteral("duplicate"), q.value(10).toInt() != 0}};
    if (!step.isEmpty())
        e.detail.insert(QStringLiteral("failed_step"), step);
    e.sourceKey = sourceKey(batch, time, e.moduleId);
    if (!readValues(db, unitRow, e, error))
        return std::nullopt;
    return e;
}

bool insertEvent(QSqlDatabase db, qint64 unitRow, const Tool& tool, QString* error,
                 std::optional<HistoryEvent>* written)
{
    // A string of its own, empty at the start, so that text left in the caller's *error cannot be
    // mistaken for a failure.
    QString why;
    std::optional<HistoryEvent> e = event(db, unitRow, &why);
    if (!e) {
        if (error)
            *error = why;
        return why.isEmpty();
    }
    e->tool = tool.name;
    e->toolVersion = tool.version;
    // Known counts as success, so inserting a unit's event twice does no harm; written is filled
    // in that case too.
    if (HistoryStore::insert(db, *e, error) == HistoryStore::Added::Failed)
        return false;
    if (written)
        *written = e;
    return true;
}

} // namespace UnitEvents
