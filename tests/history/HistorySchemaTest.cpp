/*
 * Opens database files in different states and checks what HistoryStore makes of them: an earlier
 * batch database is migrated, a new path gets the schema, and a newer version or a foreign or
 * broken file is refused with its bytes unchanged. The fixture is only read or copied; the stores
 * work on files in a temporary folder. Results are read through the store and also from outside
 * with sqlValue and fileBytes. A store that has opened a file is closed or destroyed before that
 * file is looked at from outside.
 */
#include "history/HistorySchema.h"
#include "batch/UnitRecordStore.h"
#include "history/HistoryStore.h"
#include "tests/history/HistoryTestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// units.sqlite as kt70tool 1.2.0 wrote it, before there was a history: three units of batch
// B-2026-11-02, modules 23100 (passed twice, the second time a duplicate) and 23101 (failed at read-back).
const QString kFixture = QStringLiteral(KT70_HISTORY_FIXTURE_DIR "/units-1.2.0.sqlite");

// Migration rewrites the file, so it needs a copy it may write to. The path is good only as long
// as the caller's QTemporaryDir lives, since that removes the folder when it is destroyed.
QString copyOfFixture(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("units.sqlite"));
    QFile::copy(kFixture, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The other fields keep their defaults, which restrict nothing.
HistoryFilter ofModule(quint16 id)
{
    HistoryFilter f;
    f.moduleId = id;
    return f;
}

} // namespace

TEST(HistorySchema, MigratesTodaysBatchDatabaseKeepingEveryRow)
{
    QTemporaryDir dir;
    const QString path = copyOfFixture(dir);
    // Compared at the end to show that the migration did write to this file; the earlier state is
    // checked in the backup.
    const QByteArray before = fileBytes(path);
    HistoryStore store;
    ASSERT_TRUE(store.open(path)) << store.error().toStdString();

    const QVector<HistoryEvent> first = store.events(ofModule(23100));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].kind, HistoryKind::BatchConfigured);
    // The quarter second matters: a migration that cut times to whole seconds would fail here.
    EXPECT_EQ(first[0].time, QDateTime(QDate(2026, 11, 2), QTime(9, 15, 0, 250), Qt::UTC));
    EXPECT_LT(first[0].time, first[1].time);
    EXPECT_EQ(first[0].verdict, QStringLiteral("PASS"));
    EXPECT_EQ(first[0].operatorName, QStringLiteral("李工"));
    EXPECT_EQ(first[0].bench, QStringLiteral("bench-2"));
    EXPECT_EQ(first[0].filePath, QStringLiteral("line-a.json"));
    EXPECT_TRUE(first[0].fileSha256.startsWith(QLatin1String("9f2c")));
    EXPECT_TRUE(first[0].summary.contains(QLatin1String("B-2026-11-02")));
    EXPECT_TRUE(first[1].detail.value(QStringLiteral("duplicate")).toBool());
    // The order counts too, since whole vectors are compared. Address goes from 1 to 7 and baud
    // from 9600 to 19200, with the new number in both last places; b1 stays at 3950 and its middle
    // place must be empty, not 0.
    const QVector<HistoryValue> expected = {{QStringLiteral("address"), 1, 7, 7},
                                            {QStringLiteral("b1"), 3950, std::nullopt, 3950},
                                            {QStringLiteral("baud"), 9600, 19200, 19200}};
    EXPECT_EQ(first[0].values, expected);

    const QVector<HistoryEvent> failed = store.events(ofModule(23101));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].verdict, QStringLiteral("FAIL"));
    EXPECT_TRUE(failed[0].summary.contains(QLatin1String("baud read back 9600")))
        << failed[0].summary.toStdString();
    // When the last connection closes, SQLite folds the write-ahead log into the main file, so the
    // checks below see the whole result there.
    store.close();

    // The units stay where the batch reads them, and the copy beside is the file as it was.
    EXPECT_EQ(sqlValue(path, QStringLiteral("SELECT COUNT(*) FROM units")).toInt(), 3);
    // Nine rows for three units; the three of the first unit are the ones compared above.
    EXPECT_EQ(sqlValue(path, QStringLiteral("SELECT COUNT(*) FROM unit_values")).toInt(), 9);
    EXPECT_EQ(sqlValue(path, QStringLiteral("PRAGMA user_version")).toInt(), HistorySchema::kVersion);
    // WAL mode is recorded in the database file, so a fresh connection reports it as well.
    EXPECT_EQ(sqlValue(path, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // The name carries the version the file had before. That is 0, which is also what SQLite
    // reports when no version was ever set.
    const QString backup = path + QStringLiteral(".v0.bak");
    EXPECT_EQ(sqlValue(backup, QStringLiteral("SELECT COUNT(*) FROM units")).toInt(), 3);
    EXPECT_EQ(sqlValue(backup, QStringLiteral("PRAGMA user_version")).toInt(), 0);
    EXPECT_NE(fileBytes(path), before);

    // The batch works on the same file, so its own class must still open it after the migration.
    UnitRecordStore units;
    ASSERT_TRUE(units.open(path)) << units.error().toStdString();
    EXPECT_EQ(units.units().size(), 3);
    EXPECT_TRUE(units.seenBefore(23101));
    units.close();
    // Opened again, nothing more to migrate and no second copy.
    ASSERT_TRUE(store.open(path));
    // Still three events: opening a second time must not turn the units into events again.
    EXPECT_EQ(store.events(HistoryFilter{}).size(), 3);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.bak")}, QDir::Files).size(), 1);
}

TEST(HistorySchema, ANewFileGetsTheSchemaAndTimelinesUseTheIndex)
{
    QTemporaryDir dir;
    // The folder new/ does not exist yet, and SQLite would not create it, so open() has to.
    const QString path = dir.filePath(QStringLiteral("new/units.sqlite"));
    {
        HistoryStore store;
        ASSERT_TRUE(store.open(path)) << store.error().toStdString();
    }
    EXPECT_EQ(sqlValue(path, QStringLiteral("PRAGMA user_version")).toInt(), HistorySchema::kVersion);
    // There was no earlier file, so there is nothing to keep a copy of.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".v0.bak")));
    // The fourth column of EXPLAIN QUERY PLAN says how the table is read.
    const QString plan =
        sqlValue(path,
                 QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM events WHERE module_id = 5 "
                                "ORDER BY time_ms, id"),
                 3)
            .toString();
    // SEARCH means the rows are looked up through the index, where SCAN would read the whole
    // table. Only the start is compared, because the rest of the line is SQLite's own wording.
    EXPECT_TRUE(plan.startsWith(QLatin1String("SEARCH events USING INDEX events_module_time")))
        << plan.toStdString();
}

TEST(HistorySchema, RefusesANewerVersionNamingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("units.sqlite"));
    {
        HistoryStore store;
        ASSERT_TRUE(store.open(path));
    }
    sqlValue(path, QStringLiteral("PRAGMA user_version = 7"));
    const QByteArray before = fileBytes(path);
    HistoryStore store;
    EXPECT_FALSE(store.open(path));
    EXPECT_TRUE(store.error().contains(QLatin1String("version 7"))) << store.error().toStdString();
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(fileBytes(path), before);
    UnitRecordStore units;
    EXPECT_FALSE(units.open(path)) << "the batch must not write a file it cannot read";
}

TEST(HistorySchema, RefusesAFileItMustNotTouchAndLeavesItAsItWas)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* says; // SQLite's own words, or ours for a database of someone else's
    };
    // fileBytes gives an empty array for a file it cannot open. Without the check below, a missing
    // fixture would quietly turn the "header only" case into an empty file.
    const QByteArray fixture = fileBytes(kFixture);
    ASSERT_FALSE(fixture.isEmpty());
    const QString foreign = dir.filePath(QStringLiteral("foreign.sqlite"));
    // A sound database whose user_version is 0, the same as the fixture's, so the version alone
    // cannot tell the two apart.
    sqlValue(foreign, QStringLiteral("CREATE TABLE songs (title TEXT)"));
    // Each case fails at a different depth: 4096 times x has no SQLite header, the fixture's first
    // 100 bytes are a full header with no content behind it, and the last is a valid database with
    // the wrong tables.
    const Case cases[] = {
        {"garbage", QByteArray(4096, 'x'), "file is not a database"},
        {"header only", fixture.left(100), "malformed"},
        {"someone else's database", fileBytes(foreign), "not one of kt70tool's"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".sqlite"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closed first so that the bytes are on disk before the store opens the same path.
        f.close();
        HistoryStore store;
        EXPECT_FALSE(store.open(path)) << c.name;
        EXPECT_TRUE(store.error().contains(QLatin1String(c.says)))
            << c.name << ": " << store.error().toStdString();
        EXPECT_TRUE(store.error().contains(path)) << c.name;
        EXPECT_EQ(fileBytes(path), c.bytes) << c.name;
        // A refused file must not get a backup beside it either.
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".v0.bak"))) << c.name;
    }
}
