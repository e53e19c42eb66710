/*
 * Checks HistoryStore through its own interface: events go in by add() or record() and come back
 * from events(), filtered and ordered. Each test on the fixture starts with an empty database in
 * its own folder, so expected lists and counts are exact. add() is used where new, known and
 * failed must be told apart, record() where success is enough. The last test needs no store and
 * covers module IDs as text.
 */
#include "history/HistoryStore.h"
#include "tests/history/HistoryTestFiles.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A fixed offset of eight hours, not the local zone, so the results do not depend on the machine's
// settings.
const QDateTime kStart(QDate(2026, 3, 1), QTime(8, 0), QTimeZone(8 * 3600));

// Leaves sourceKey empty, so two equal events made here count as two unless a test sets a key.
HistoryEvent event(quint16 module, HistoryKind kind, int day, const char* verdict, const char* summary)
{
    HistoryEvent e;
    e.moduleId = module;
    e.kind = kind;
    e.time = kStart.addDays(day);
    e.verdict = QString::fromLatin1(verdict);
    e.summary = QString::fromLatin1(summary);
    return e;
}

class HistoryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("h.sqlite")))) << store.error().toStdString();
    }

    // Keeps the order the store gives, so comparing the lists checks the sorting as well.
    QStringList summaries(const HistoryFilter& filter)
    {
        QStringList out;
        for (const HistoryEvent& e : store.events(filter))
            out << e.summary;
        return out;
    }

    QTemporaryDir dir;
    HistoryStore store;
};

} // namespace

TEST_F(HistoryStoreTest, KeepsEveryFieldWithTheTimesOwnOffset)
{
    HistoryEvent e = event(0x5A3C, HistoryKind::Calibrated, 0, "PASS", "channel 1");
    e.tool = QStringLiteral("kt70ctl");
    e.toolVersion = QStringLiteral("1.2.0");
    e.operatorName = QStringLiteral("王");
    e.bench = QStringLiteral("bath 2");
    e.line = QStringLiteral("COM3 9600 8N1 station 7");
    // A true 0.0 and an absent last number stand side by side: a store that wrote "no value" as 0
    // would fail the comparison of values below.
    e.values = {{QStringLiteral("b1"), 3950, 3987, 3987},
                {QStringLiteral("offset1"), 0.0, -0.2, std::nullopt}};
    e.filePath = QStringLiteral("/data/kt70_calibration_23100_ch1.pdf");
    e.fileSha256 = QString(64, QLatin1Char('a'));
    e.detail = QJsonObject{{QStringLiteral("zero_at_c"), 50.0}};
    ASSERT_EQ(store.add(e), HistoryStore::Added::New) << store.error().toStdString();
    // add() writes the new row's ID into the event it is given, which is why the events in these
    // tests are not const.
    EXPECT_GT(e.rowId, 0);

    // A second store on the same file, while the first is still open, has to get everything from
    // the database and nothing from the first one's memory.
    HistoryStore other;
    ASSERT_TRUE(other.open(store.path()));
    const QVector<HistoryEvent> back = other.events(HistoryFilter{0x5A3C, {}, {}, {}});
    ASSERT_EQ(back.size(), 1);
    const HistoryEvent& r = back[0];
    EXPECT_EQ(r.time, e.time);
    // QDateTime compares instants and ignores the offset, so the check above would pass for a time
    // returned in UTC.
    EXPECT_EQ(r.time.offsetFromUtc(), 8 * 3600);
    for (const auto& [got, want] :
         {std::pair(r.tool, e.tool), std::pair(r.toolVersion, e.toolVersion),
          std::pair(r.operatorName, e.operatorName), std::pair(r.bench, e.bench), std::pair(r.line, e.line),
          std::pair(r.verdict, e.verdict), std::pair(r.summary, e.summary), std::pair(r.filePath, e.filePath),
          std::pair(r.fileSha256, e.fileSha256)})
        EXPECT_EQ(got, want);
    EXPECT_EQ(r.kind, HistoryKind::Calibrated);
    EXPECT_EQ(r.values, e.values);
    EXPECT_EQ(r.detail, e.detail);
}

TEST_F(HistoryStoreTest, ATimelineIsInTimeOrderWhateverTheOrderOfWriting)
{
    HistoryEvent later = event(7, HistoryKind::ChamberRun, 5, "FAIL", "later");
    HistoryEvent other = event(8, HistoryKind::ChamberRun, 1, "PASS", "other module");
    HistoryEvent earlier = event(7, HistoryKind::BatchConfigured, 2, "PASS", "earlier");
    // The same instant written from a clock eight hours behind comes after.
    HistoryEvent utc = event(7, HistoryKind::Written, 0, "", "utc");
    // Day 5 at 08:00 +08:00 is 00:00 UTC, and one second is added. This event is thus a second
    // after "later" though its clock reads almost eight hours less; sorting by the written clock
    // time would put it first of the two.
    utc.time = kStart.addDays(5).toUTC().addSecs(1);
    for (HistoryEvent* e : {&later, &other, &earlier, &utc})
        ASSERT_TRUE(store.record(*e));
    EXPECT_EQ(summaries(HistoryFilter{7, {}, {}, {}}), QStringList({"earlier", "later", "utc"}));
    EXPECT_TRUE(store.knows(8));
    EXPECT_FALSE(store.knows(9));
}

TEST_F(HistoryStoreTest, FiltersCombine)
{
    HistoryEvent events[] = {
        event(1, HistoryKind::BatchConfigured, 0, "PASS", "1 batch"),
        event(1, HistoryKind::Calibrated, 10, "FAIL", "1 cal fail"),
        event(1, HistoryKind::Calibrated, 20, "PASS", "1 cal pass"),
        event(2, HistoryKind::Calibrated, 15, "FAIL", "2 cal fail"),
        event(2, HistoryKind::ChamberRun, 30, "FAIL", "2 chamber fail"),
    };
    for (HistoryEvent& e : events)
        ASSERT_TRUE(store.record(e));
    struct Case {
        const char* name;
        HistoryFilter filter;
        QStringList expected;
    };
    // Empty filter fields restrict nothing, and the start time is inclusive: with day 15 given, "2
    // cal fail" of that very day is in and "1 cal fail" of day 10 is out. Module comes before time
    // in the order, so "1 cal pass" of day 20 precedes "2 cal fail" of day 15.
    const Case cases[] = {
        {"everything, by module then time",
         {},
         {"1 batch", "1 cal fail", "1 cal pass", "2 cal fail", "2 chamber fail"}},
        {"since day 15, the day itself in",
         {{}, kStart.addDays(15), {}, {}},
         {"1 cal pass", "2 cal fail", "2 chamber fail"}},
        {"calibrated that failed", {{}, {}, HistoryKind::Calibrated, "FAIL"}, {"1 cal fail", "2 cal fail"}},
        {"one module's failures since", {1, kStart.addDays(5), {}, "FAIL"}, {"1 cal fail"}},
        {"a kind nobody has", {{}, {}, HistoryKind::SoakRun, {}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(summaries(c.filter), c.expected) << c.name;
}

TEST_F(HistoryStoreTest, AnEventFromTheSameSourceIsTakenOnce)
{
    HistoryEvent e = event(3, HistoryKind::SoakRun, 0, "PASS", "soak");
    // The key is what marks an event as already taken; the copy below carries the same one.
    e.sourceKey = QStringLiteral("record:abc|3");
    ASSERT_EQ(store.add(e), HistoryStore::Added::New);
    HistoryEvent again = e;
    EXPECT_EQ(store.add(again), HistoryStore::Added::Known);
    // Events without a source (written by hand) are never taken for each other.
    HistoryEvent hand1 = event(3, HistoryKind::Written, 1, "", "hand");
    HistoryEvent hand2 = hand1;
    EXPECT_EQ(store.add(hand1), HistoryStore::Added::New);
    EXPECT_EQ(store.add(hand2), HistoryStore::Added::New);
    // The soak run once and the two written by hand.
    EXPECT_EQ(store.events(HistoryFilter{3, {}, {}, {}}).size(), 3);
}

TEST_F(HistoryStoreTest, AnEventThatCannotBeWrittenWhollyLeavesNothing)
{
    HistoryEvent broken = event(4, HistoryKind::Written, 0, "", "broken");
    broken.values = {{QStringLiteral("baud"), 1, 2, 2}, {QStringLiteral("baud"), 1, 2, 2}}; // breaks the key
    // The clash comes only with the second value, when the event and its first value may already
    // be written, so the whole event has to be undone.
    EXPECT_EQ(store.add(broken), HistoryStore::Added::Failed);
    EXPECT_FALSE(store.error().isEmpty());
    EXPECT_FALSE(store.knows(4));
    // Counted in the table itself, because values left behind without their event would not show
    // in knows().
    EXPECT_EQ(sqlValue(store.path(), QStringLiteral("SELECT COUNT(*) FROM event_values")).toInt(), 0);
    HistoryEvent good = event(4, HistoryKind::Written, 0, "", "good");
    // The store must stay usable after a failure, with no half-done transaction in the way of the
    // next event.
    EXPECT_TRUE(store.record(good));
}

TEST(HistoryEvent, ModuleIdsInDecimalOrHex)
{
    struct Case {
        const char* text;
        std::optional<quint16> id;
    };
    // 65535 is the largest 16-bit ID, so 65536 and 0x10000, the same number, give none. Spaces
    // around the number are accepted; hex digits without the 0x, a bare 0x and a minus sign are
    // not.
    const Case cases[] = {{"23100", 23100}, {"0x5A3C", 0x5A3C}, {"0X5a3c", 0x5A3C}, {" 4660 ", 4660},
                          {"65535", 65535}, {"65536", {}},      {"0x", {}},         {"12ab", {}},
                          {"-1", {}},       {"", {}},           {"0x10000", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(parseModuleId(QString::fromLatin1(c.text)), c.id) << c.text;
    EXPECT_EQ(moduleIdText(0x1234), QStringLiteral("0x1234"));
    EXPECT_EQ(moduleIdText(0x5A3C), QStringLiteral("0x5A3C"));
}
