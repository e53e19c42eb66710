#include "batch/UnitRecordStore.h"

#include "device/RegisterMap.h"
#include "history/HistoryConnection.h"
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "history/UnitEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace {

const QString kPass = QStringLiteral("PASS");
const QString kFail = QStringLiteral("FAIL");
// Longer than any reason a unit is given (a step's outcome with the module's words).
constexpr int kProbeReasonChars = 400;

QVariant nullable(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

std::optional<double> optionalDouble(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

Param paramNamed(const QString& name)
{
    return findParam(name).value_or(Param::Address);
}

// Qt binds a null string as NULL; the text columns hold empty text instead.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

QString paramName(Param p)
{
    return QString::fromLatin1(info(p).name);
}

} // namespace

UnitRecordStore::UnitRecordStore()
{
    static std::atomic<int> counter{0};
    m_connection = QStringLiteral("kt70-units-%1").arg(++counter);
}

UnitRecordStore::~UnitRecordStore()
{
    close();
}

QString UnitRecordStore::defaultPath()
{
    return HistoryStore::defaultPath();
}

bool UnitRecordStore::isOpen() const
{
    return HistoryConnection::isOpen(m_connection);
}

bool UnitRecordStore::open(const QString& path)
{
    m_path = path;
    m_error.clear();
    // The file is also every module's history: brought up to date (or refused) before the batch's tables.
    if (!HistoryConnection::open(m_connection, path, &m_error))
        return false;
    if (!createSchema() || !probeWrite()) {
        m_error = QStringLiteral("%1 cannot hold unit records: %2").arg(path, m_error);
        close();
        return false;
    }
    return true;
}

void UnitRecordStore::close()
{
    HistoryConnection::close(m_connection);
}

bool UnitRecordStore::exec(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(sql))
        return true;
    m_error = q.lastError().text();
    return false;
}

bool UnitRecordStore::createSchema()
{
    // Synchronous writes: a row the operator was told about survives a power cut.
    if (!exec(QStringLiteral("PRAGMA synchronous = FULL")))
        return false;
    return HistorySchema::createUnitTables(QSqlDatabase::database(m_connection, false), &m_error);
}

// A unit as large as any: every parameter with three values, every reading checked, a long reason.
UnitRecord UnitRecordStore::probeUnit()
{
    UnitRecord u;
    u.batchId = QStringLiteral("probe-%1").arg(QDateTime::currentMSecsSinceEpoch());
    u.time = QDateTime::currentDateTimeUtc();
    u.operatorName = QString(64, u'o');
    u.bench = QString(64, u'b');
    u.profileName = QString(64, u'p');
    u.profileHash = QString(64, u'0');
    u.moduleId = 0xFFFF;
    u.reason = QString(kProbeReasonChars, u'r');
    for (const ParamInfo& p : allParams()) {
        u.values.push_back({p.param, 1.0, 2.0, 3.0});
        u.checks.push_back({p.param, 25.0, 0.5, 25.1, true});
    }
    return u;
}

// The largest unit is stored and deleted again: a read-only file, or a disk without room for a unit's
// rows or for the journal that writing them takes, shows here, not at the first unit. The deleted
// rows' pages stay in the file as free pages, so the room proven is kept for the first unit. (A probe
// rolled back proves nothing: its pages never reach the disk.)
bool UnitRecordStore::probeWrite()
{
    UnitRecord probe = probeUnit();
    if (!record(probe))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    const QString id = QString::number(probe.rowId);
    // The probe leaves no gap in the unit numbers either, and no event in the history of module 0xFFFF.
    const QString probeEvents =
        QStringLiteral("SELECT e.id FROM events e JOIN units u ON e.source_key = 'unit:' || u.batch || '|' ||"
                       " u.time || '|' || u.module_id WHERE u.id = %1")
            .arg(id);
    const bool removed =
        exec(QStringLiteral("DELETE FROM event_values WHERE event_id IN (%1)").arg(probeEvents)) &&
        exec(QStringLiteral("DELETE FROM events WHERE id IN (%1)").arg(probeEvents)) &&
        exec(QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT COALESCE(MAX(id), 0) FROM events) "
                            "WHERE name = 'events'")) &&
        exec(QStringLiteral("DELETE FROM unit_checks WHERE unit_id = %1").arg(id)) &&
        exec(QStringLiteral("DELETE FROM unit_values WHERE unit_id = %1").arg(id)) &&
        exec(QStringLiteral("DELETE FROM units WHERE id = %1").arg(id)) &&
        exec(QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT COALESCE(MAX(id), 0) FROM units) "
                            "WHERE name = 'units'"));
    if (!removed || !db.commit()) {
        if (removed)
            m_error = db.lastError().text();
        db.rollback();
        return false;
    }
    // The file writes ahead through its WAL, which only grows until a checkpoint: moved into the file
    // and truncated, the probe's frames give back the room that the first unit's frames will take.
    return exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

bool UnitRecordStore::record(UnitRecord& unit)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen()) {
        m_error = QStringLiteral("no database open");
        return false;
    }
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    if (!insert(unit) || !insertHistory(unit)) {
        db.rollback();
        unit.rowId = 0;
        return false;
    }
    if (!db.commit()) {
        m_error = db.lastError().text();
        db.rollback();
        unit.rowId = 0;
        return false;
    }
    return true;
}

bool UnitRecordStore::insert(UnitRecord& unit)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO units (batch, time, operator, bench, profile_name, profile_sha256,"
                             " module_id, verdict, failed_step, reason, duplicate)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(text(unit.batchId));
    q.addBindValue(unit.time.toUTC().toString(Qt::ISODateWithMs));
    q.addBindValue(text(unit.operatorName));
    q.addBindValue(text(unit.bench));
    q.addBindValue(text(unit.profileName));
    q.addBindValue(text(unit.profileHash));
    q.addBindValue(unit.moduleId ? QVariant(int(*unit.moduleId)) : QVariant(QMetaType(QMetaType::Int)));
    q.addBindValue(unit.pass ? kPass : kFail);
    q.addBindValue(unit.pass ? QVariant(QMetaType(QMetaType::QString)) : QVariant(stepName(unit.failedStep)));
    q.addBindValue(text(unit.reason));
    q.addBindValue(unit.duplicate ? 1 : 0);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    unit.rowId = q.lastInsertId().toLongLong();
    QSqlQuery v(db);
    v.prepare(QStringLiteral(
        "INSERT INTO unit_values (unit_id, param, before, written, read_back) VALUES (?, ?, ?, ?, ?)"));
    for (const UnitValue& value : unit.values) {
        v.addBindValue(unit.rowId);
        v.addBindValue(paramName(value.param));
        v.addBindValue(nullable(value.before));
        v.addBindValue(nullable(value.written));
        v.addBindValue(nullable(value.readBack));
        if (!v.exec()) {
            m_error = v.lastError().text();
            return false;
        }
    }
    QSqlQuery c(db);
    c.prepare(QStringLiteral("INSERT INTO unit_checks (unit_id, param, reference, band, measured, pass) "
                             "VALUES (?, ?, ?, ?, ?, ?)"));
    for (const CheckResult& check : unit.checks) {
        c.addBindValue(unit.rowId);
        c.addBindValue(paramName(check.param));
        c.addBindValue(check.reference);
        c.addBindValue(check.band);
        c.addBindValue(nullable(check.measured));
        c.addBindValue(check.pass ? 1 : 0);
        if (!c.exec()) {
            m_error = c.lastError().text();
            return false;
        }
    }
    return true;
}

// The unit's event in its module's history, in the unit's transaction: both are kept or neither.
bool UnitRecordStore::insertHistory(const UnitRecord& unit)
{
    const UnitEvents::Tool tool{QCoreApplication::applicationName(), QStringLiteral(KT70_VERSION)};
    m_lastEvent.reset();
    return UnitEvents::insertEvent(QSqlDatabase::database(m_connection, false), unit.rowId, tool, &m_error,
                                   &m_lastEvent);
}

bool UnitRecordStore::seenBefore(quint16 moduleId)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM units WHERE module_id = ?"));
    q.addBindValue(int(moduleId));
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

QVector<UnitRecord> UnitRecordStore::units(const QString& batchId)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(
        QStringLiteral("SELECT id, batch, time, operator, bench, profile_name, profile_sha256, module_id,"
                       " verdict, failed_step, reason, duplicate FROM units"
                       " WHERE ? = '' OR batch = ? ORDER BY id"));
    q.addBindValue(text(batchId));
    q.addBindValue(text(batchId));
    QVector<UnitRecord> out;
    if (!q.exec()) {
        m_error = q.lastError().text();
        return out;
    }
    while (q.next()) {
        UnitRecord u;
        u.rowId = q.value(0).toLongLong();
        u.batchId = q.value(1).toString();
        u.time = QDateTime::fromString(q.value(2).toString(), Qt::ISODateWithMs);
        u.operatorName = q.value(3).toString();
        u.bench = q.value(4).toString();
        u.profileName = q.value(5).toString();
        u.profileHash = q.value(6).toString();
        if (!q.value(7).isNull())
            u.moduleId = quint16(q.value(7).toInt());
        u.pass = q.value(8).toString() == kPass;
        u.failedStep = stepFromName(q.value(9).toString()).value_or(BatchStep::Done);
        u.reason = q.value(10).toString();
        u.duplicate = q.value(11).toInt() != 0;
        loadDetails(u);
        out.push_back(u);
    }
    return out;
}

void UnitRecordStore::loadDetails(UnitRecord& unit)
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery v(db);
    v.prepare(QStringLiteral("SELECT param, before, written, read_back FROM unit_values WHERE unit_id = ?"));
    v.addBindValue(unit.rowId);
    if (v.exec()) {
        while (v.next())
            unit.values.push_back({paramNamed(v.value(0).toString()), optionalDouble(v.value(1)),
                                   optionalDouble(v.value(2)), optionalDouble(v.value(3))});
    }
    std::sort(unit.values.begin(), unit.values.end(),
              [](const UnitValue& a, const UnitValue& b) { return a.param < b.param; });
    QSqlQuery c(db);
    c.prepare(QStringLiteral(
        "SELECT param, reference, band, measured, pass FROM unit_checks WHERE unit_id = ? ORDER BY rowid"));
    c.addBindValue(unit.rowId);
    if (c.exec()) {
        while (c.next())
            unit.checks.push_back({paramNamed(c.value(0).toString()), c.value(1).toDouble(),
                                   c.value(2).toDouble(), optionalDouble(c.value(3)),
                                   c.value(4).toInt() != 0});
    }
}
