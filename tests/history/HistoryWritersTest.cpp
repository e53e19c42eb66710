/*
 * Checks that the history file stays whole when several writers use it. Two tests start the
 * history_writer program as separate processes on one database and then inspect what it left, by
 * SQL or through HistoryStore. The third stays in this process: it records batch units through
 * UnitRecordStore and reads their events back through HistoryStore from the same file.
 */
#include "batch/UnitRecordStore.h"
#include "history/HistoryStore.h"
#include "tests/history/HistoryTestFiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Limit for each single wait, in milliseconds, not for a whole test.
constexpr int kTimeoutMs = 30000;

// Returns without waiting for the process to start, so two writers can overlap. A count of 0
// writes until killed. Errors are forwarded to the test's output, while standard output stays
// readable for the caller.
std::unique_ptr<QProcess> startWriter(const QString& db, quint16 module, int count, const QString& tag)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(KT70_HISTORY_WRITER), {db, QString::number(module), QString::number(count), tag});
    return p;
}

// The condition is pasted into the SQL as it is, so callers quote their own strings.
int countOf(const QString& db, const QString& where)
{
    return sqlValue(db, QStringLiteral("SELECT COUNT(*) FROM events WHERE ") + where).toInt();
}

UnitRecord unit(quint16 id, bool pass)
{
    UnitRecord u;
    u.batchId = QStringLiteral("B7");
    u.time = QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC);
    u.operatorName = QStringLiteral("op");
    u.bench = QStringLiteral("bench");
    u.profileName = QStringLiteral("p.json");
    u.profileHash = QStringLiteral("abcd");
    u.moduleId = id;
    u.pass = pass;
    u.values = {{Param::Baud, 9600, 19200, 19200}};
    return u;
}

} // namespace

// The window and a kt70ctl batch at once: every event of both is kept, none is lost to a busy file.
TEST(HistoryWriters, TwoProcessesWritingAtOnceBothKeepEverything)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("units.sqlite")); // made by whichever comes first
    constexpr int kEach = 150;
    // Same module, different tags: the writer builds its source keys from the tag, such as "window
    // #0" and "kt70ctl #0", so the two never share a key.
    auto a = startWriter(db, 100, kEach, QStringLiteral("window"));
    auto b = startWriter(db, 100, kEach, QStringLiteral("kt70ctl"));
    for (QProcess* p : {a.get(), b.get()}) {
        // Waiting for the first does not hold up the second. Exit code 2 would mean that a record
        // was refused.
        ASSERT_TRUE(p->waitForFinished(kTimeoutMs));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    EXPECT_EQ(countOf(db, QStringLiteral("tool = 'window'")), kEach);
    EXPECT_EQ(countOf(db, QStringLiteral("tool = 'kt70ctl'")), kEach);
}

TEST(HistoryWriters, AKillDuringWritesLeavesNoHalfEvent)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("units.sqlite"));
    auto writer = startWriter(db, 200, 0, QStringLiteral("killed"));
    ASSERT_TRUE(writer->waitForStarted(kTimeoutMs));
    int kept = 0;
    // One read may bring several lines or part of one, so only complete lines are taken. The
    // writer prints n + 1 after each stored event, which makes the last number the count so far.
    while (kept < 200 && writer->waitForReadyRead(kTimeoutMs)) {
        while (writer->canReadLine())
            kept = writer->readLine().trimmed().toInt();
    }
    ASSERT_GE(kept, 200);
    writer->kill();
    ASSERT_TRUE(writer->waitForFinished(kTimeoutMs));

    HistoryStore store;
    ASSERT_TRUE(store.open(db)) << store.error().toStdString();
    EXPECT_EQ(sqlValue(db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // This 200 is the module id given to the writer, not the number of lines waited for.
    const QVector<HistoryEvent> events = store.events(HistoryFilter{200, {}, {}, {}});
    // More may be stored than was reported, since the kill can fall between a commit and its
    // printed line.
    EXPECT_GE(events.size(), kept); // each event it said it kept is there
    for (const HistoryEvent& e : events)
        ASSERT_EQ(e.values.size(), 3) << e.summary.toStdString();
}

TEST(HistoryWriters, ABatchUnitIsAnEventOfItsModuleInTheUnitsTransaction)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("units.sqlite"));
    UnitRecordStore units;
    ASSERT_TRUE(units.open(db)) << units.error().toStdString();
    UnitRecord ok = unit(0x5A3C, true);
    ASSERT_TRUE(units.record(ok)) << units.error().toStdString();
    UnitRecord broken = unit(0x5A3D, false);
    broken.values << broken.values.first(); // the unit cannot be stored whole: neither is its event
    EXPECT_FALSE(units.record(broken));
    // The id is optional: reset means no id at all, which differs from an id of 0.
    UnitRecord noId = unit(0, false);
    noId.moduleId.reset(); // a module that never answered has no history to join
    EXPECT_TRUE(units.record(noId)) << units.error().toStdString();

    HistoryStore store;
    ASSERT_TRUE(store.open(db));
    const QVector<HistoryEvent> events = store.events(HistoryFilter{});
    // Three units were offered, but only the first was both stored and had an id.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].moduleId, 0x5A3C);
    EXPECT_EQ(events[0].kind, HistoryKind::BatchConfigured);
    EXPECT_EQ(events[0].tool, QCoreApplication::applicationName());
    EXPECT_EQ(events[0].toolVersion, QStringLiteral(KT70_VERSION));
    EXPECT_EQ(events[0].values, QVector<HistoryValue>({{QStringLiteral("baud"), 9600, 19200, 19200}}));
    // A second copy of the same batch's database adds nothing when imported: the key is the unit's own.
    HistoryEvent copy = events[0];
    EXPECT_EQ(store.add(copy), HistoryStore::Added::Known);
}
