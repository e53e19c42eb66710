// The unit record in SQLite: rows round trip whole, files that cannot hold rows are refused at open.
#include "batch/UnitRecordStore.h"
#include "tests/support/SmallDisk.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

UnitRecord sampleUnit(const QString& batch, quint16 id, bool pass)
{
    UnitRecord u;
    u.batchId = batch;
    u.time = QDateTime(QDate(2026, 12, 31), QTime(8, 30, 1, 250), Qt::UTC);
    u.operatorName = QStringLiteral("李工");
    u.bench = QStringLiteral("bench 2");
    u.profileName = QStringLiteral("line A");
    u.profileHash = QStringLiteral("ab12");
    u.moduleId = id;
    u.pass = pass;
    u.failedStep = pass ? BatchStep::Done : BatchStep::Write;
    u.reason = pass ? QString() : QStringLiteral("offset1: no reply");
    u.values = {{Param::Address, 1.0, 7.0, 7.0}, {Param::Offset1, 0.0, 0.5, std::nullopt}};
    u.checks = {{Param::Ch1, 25.0, 0.5, 25.3, true}, {Param::Ch2, 25.0, 0.5, std::nullopt, false}};
    return u;
}

int countRows(const QString& path, const char* table)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) && q.next())
                n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return n;
}

TEST(UnitRecordStore, AUnitComesBackWholeWithItsValuesAndChecks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/units.sqlite")); // the folder is made
    UnitRecordStore store;
    ASSERT_TRUE(store.open(path)) << store.error().toStdString();
    UnitRecord failed = sampleUnit(QStringLiteral("b1"), 0x1234, false);
    UnitRecord other = sampleUnit(QStringLiteral("b2"), 0x1235, true);
    ASSERT_TRUE(store.record(failed)) << store.error().toStdString();
    ASSERT_TRUE(store.record(other));
    EXPECT_GT(failed.rowId, 0);
    EXPECT_NE(failed.rowId, other.rowId);

    const QVector<UnitRecord> units = store.units(QStringLiteral("b1"));
    ASSERT_EQ(units.size(), 1);
    const UnitRecord& u = units[0];
    EXPECT_EQ(u.time, failed.time);
    EXPECT_EQ(u.operatorName, QStringLiteral("李工"));
    EXPECT_EQ(u.moduleId, std::optional<quint16>(0x1234));
    EXPECT_FALSE(u.pass);
    EXPECT_EQ(u.failedStep, BatchStep::Write);
    EXPECT_EQ(u.reason, QStringLiteral("offset1: no reply"));
    ASSERT_EQ(u.values.size(), 2);
    EXPECT_EQ(u.value(Param::Offset1)->written, std::optional<double>(0.5));
    EXPECT_FALSE(u.value(Param::Offset1)->readBack);
    ASSERT_EQ(u.checks.size(), 2);
    EXPECT_EQ(u.checks[0].measured, std::optional<double>(25.3));
    EXPECT_FALSE(u.checks[1].measured);
    EXPECT_FALSE(u.checks[1].pass);
    EXPECT_EQ(store.units().size(), 2); // every batch

    // Open again: the schema is there, rows stay, IDs are known.
    store.close();
    UnitRecordStore again;
    ASSERT_TRUE(again.open(path));
    EXPECT_TRUE(again.seenBefore(0x1235));
    EXPECT_FALSE(again.seenBefore(0x1236));
    EXPECT_EQ(again.units().size(), 2);
}

TEST(UnitRecordStore, AUnitThatCannotBeStoredWhollyLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.sqlite"));
    UnitRecordStore store;
    ASSERT_TRUE(store.open(path));
    UnitRecord twice = sampleUnit(QStringLiteral("b"), 1, true);
    twice.values << twice.values.first(); // the same parameter twice breaks the key after the unit row
    EXPECT_FALSE(store.record(twice));
    EXPECT_FALSE(store.error().isEmpty());
    EXPECT_EQ(countRows(path, "units"), 0);
    EXPECT_EQ(countRows(path, "unit_values"), 0);
    UnitRecord good = sampleUnit(QStringLiteral("b"), 1, true);
    EXPECT_TRUE(store.record(good));
    EXPECT_EQ(countRows(path, "units"), 1);
    EXPECT_EQ(countRows(path, "unit_values"), 2);
}

TEST(UnitRecordStore, RefusesAtOpenAFileThatCannotHoldRows)
{
    QTemporaryDir dir;
    QFile garbage(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString cases[] = {
        dir.path(),                                        // a folder
        dir.filePath(QStringLiteral("notes.txt")),         // not a database
        dir.filePath(QStringLiteral("file/units.sqlite")), // under a file, no folder can be made
    };
    for (const QString& path : cases) {
        UnitRecordStore store;
        EXPECT_FALSE(store.open(path)) << path.toStdString();
        EXPECT_FALSE(store.error().isEmpty()) << path.toStdString();
        EXPECT_FALSE(store.isOpen()) << path.toStdString();
        UnitRecord u = sampleUnit(QStringLiteral("b"), 1, true);
        EXPECT_FALSE(store.record(u)) << path.toStdString();
    }
}

TEST(UnitRecordStore, RefusesAtOpenADatabaseItMayNotWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.sqlite"));
    {
        UnitRecordStore store;
        ASSERT_TRUE(store.open(path));
    }
    // File modes do not bind root; a file whose header asks for a later write version does: SQLite
    // opens it and reads it, and refuses every write, as it does a read-only file.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    constexpr qint64 kWriteVersionOffset = 18;
    ASSERT_TRUE(file.seek(kWriteVersionOffset));
    ASSERT_EQ(file.write(QByteArray(1, '\x03')), 1);
    file.close();
    UnitRecordStore store;
    EXPECT_FALSE(store.open(path));
    EXPECT_TRUE(store.error().contains(QLatin1String("u.sqlite"))) << store.error().toStdString();
    EXPECT_FALSE(store.isOpen());
}

// Whatever room a disk has left, a database it lets open takes at least one unit: the check at open
// commits rows as large as a unit's, where a rolled-back probe passed on a disk that held only the schema.
TEST(UnitRecordStore, ADatabaseThatOpensOnANearlyFullDiskTakesAUnit)
{
    int opened = 0;
    int refused = 0;
    // The file holds every module's history too (and writes ahead through its WAL): a new one takes
    // more than 200 KiB before the first unit.
    for (qint64 left = 0; left <= 384 * 1024; left += 4096) {
        SmallDisk disk(512 * 1024);
        // The suite runs as root (scripts/test.sh, CI); a disk that cannot be mounted is a failure, not a
        // pass.
        ASSERT_TRUE(disk.isMounted()) << disk.why().toStdString();
        ASSERT_TRUE(disk.fillLeaving(left));
        UnitRecordStore store;
        if (!store.open(disk.filePath(QStringLiteral("units.sqlite")))) {
            ++refused;
            // Refused by the store's check or, on a new file, already while its tables are made; either
            // names the file and the disk's reason.
            EXPECT_TRUE(store.error().contains(QLatin1String("units.sqlite")) &&
                        (store.error().contains(QLatin1String("full")) ||
                         store.error().contains(QLatin1String("disk I/O error"))))
                << left << ": " << store.error().toStdString();
            continue;
        }
        ++opened;
        UnitRecord unit = sampleUnit(QStringLiteral("b"), 1, false);
        EXPECT_TRUE(store.record(unit)) << left << " bytes left: " << store.error().toStdString();
    }
    // Both sides were seen: the disks ran from no room at all to room for many units.
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
