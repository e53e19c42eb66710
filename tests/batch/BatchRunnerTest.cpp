// The per-unit run on the virtual clock, against the simulator's register model on a scripted line
// that answers only at the module's own station and rate.
#include "batch/BatchRunner.h"
#include "batch/UnitRecordStore.h"

#include "tests/batch/BenchModule.h"
#include "tests/support/VirtualClock.h"

#include "device/RegisterMap.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The longest virtual time a test lets one unit take. Limits set in the runner's options must stay
// below it, or the test gives up before the runner does.
constexpr qint64 kLimitMs = 20000;

// Touches each stage of a run: address and baud move the line, offset1 shifts ch1 into its band,
// and b1 is left out so that an untouched value can be checked too.
const char* const kProfile = R"({"name": "line A",
    "parameters": {"address": 7, "baud": 19200, "offset1": 0.5, "b2": 3435},
    "check": {"ch1": {"reference": 25.8, "band": 0.2}, "module-temp": {"reference": 30, "band": 5}}})";

// Puts the runner between a scripted line and a real store in a temporary folder. A test plugs in
// a module, makes the runner and runs units; finished records and started steps pile up in two
// lists for the whole test and are not cleared between units or runners.
class Runner : public ::testing::Test {
protected:
    Runner()
    {
        // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor does
        // not allow that.
        EXPECT_TRUE(store.open(dir.filePath(QStringLiteral("units.sqlite")))) << store.error().toStdString();
    }

    void plugIn(quint16 id) { bench.plugIn(id); }

    // Can be called again in the same test to replace the runner; the store, the line and both
    // lists carry on. The port is always COM3, whatever the options passed in say, and that name
    // appears in the expected failure texts.
    void makeRunner(const char* json = kProfile, BatchRunner::Options options = {})
    {
        const BatchProfileResult loaded = BatchProfile::parse(QByteArray(json), QStringLiteral("p.json"));
        ASSERT_TRUE(loaded.profile) << loaded.error.toStdString();
        options.factory.port = QStringLiteral("COM3");
        runner = std::make_unique<BatchRunner>(
            clock, line, *loaded.profile, store,
            BatchContext{QStringLiteral("batch-1"), QStringLiteral("wang"), QStringLiteral("bench 1")},
            options);
        QObject::connect(runner.get(), &BatchRunner::unitFinished,
                         [this](const UnitRecord& u) { finished.push_back(u); });
        QObject::connect(runner.get(), &BatchRunner::stepStarted,
                         [this](BatchStep s, const QString&) { steps.push_back(s); });
    }

    // Starts the runner and turns the clock until one more record has arrived. It compares counts
    // because earlier units stay in the list. If the limit passes first, the test is marked as
    // failed and an empty record is returned.
    UnitRecord runUnit()
    {
        const size_t before = finished.size();
        runner->start();
        EXPECT_TRUE(clock.advanceUntil([&] { return finished.size() > before; }, kLimitMs))
            << "unit never ended";
        return finished.size() > before ? finished.back() : UnitRecord{};
    }

    QTemporaryDir dir;
    UnitRecordStore store;
    VirtualClock clock;
    FakeLine line{clock};
    BenchModule bench{line};
    // A reference to the bench's own pointer, so that it names whichever module the bench holds at
    // the moment. It must be declared after the bench.
    std::unique_ptr<ModuleRegisters>& module = bench.module;
    std::unique_ptr<BatchRunner> runner;
    std::vector<UnitRecord> finished;
    std::vector<BatchStep> steps;
};

TEST_F(Runner, AGoodModuleIsConfiguredFollowedCheckedAndRecorded)
{
    plugIn(0x1001);
    makeRunner();
    const UnitRecord u = runUnit();
    EXPECT_TRUE(u.pass) << u.reason.toStdString();
    EXPECT_EQ(u.moduleId, std::optional<quint16>(0x1001));
    EXPECT_FALSE(u.duplicate);
    // The module holds the profile, and the line followed it to its new station and rate.
    EXPECT_EQ(module->station(), 7);
    EXPECT_EQ(module->line().baud, 19200u);
    // The register holds tenths, so 0.5 reads as 5.
    EXPECT_EQ(module->read(info(Param::Offset1).reg), 5);
    EXPECT_EQ(line.settings().baud, 19200);
    EXPECT_EQ(line.settings().station, 7);
    const UnitValue* offset = u.value(Param::Offset1);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->before, std::optional<double>(0.0));
    EXPECT_EQ(offset->written, std::optional<double>(0.5));
    EXPECT_EQ(offset->readBack, std::optional<double>(0.5));
    EXPECT_FALSE(u.value(Param::B1)->written); // the profile leaves it
    // Values that the profile does not set are still read back, so the record shows the module's
    // whole state.
    EXPECT_EQ(u.value(Param::B1)->readBack, std::optional<double>(3950));
    ASSERT_EQ(u.checks.size(), 2);
    EXPECT_EQ(u.checks[0].measured, std::optional<double>(25.8)); // 25.3 + the new offset
    EXPECT_TRUE(u.checks[0].pass && u.checks[1].pass);
    // Checks only that the step took place, not its position among the others.
    EXPECT_NE(std::find(steps.begin(), steps.end(), BatchStep::Follow), steps.end());

    // The same unit as read from the database, which shows that the record was stored and not
    // merely signalled.
    const QVector<UnitRecord> rows = store.units(QStringLiteral("batch-1"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].pass);
    EXPECT_EQ(rows[0].operatorName, QStringLiteral("wang"));
    EXPECT_EQ(rows[0].profileName, QStringLiteral("line A"));
    EXPECT_EQ(rows[0].values.size(), u.values.size());
}

TEST_F(Runner, AFailingUnitNamesItsStepAndTheNextUnitIsNotAffected)
{
    // The fault is a function because it acts on the module in place at that moment, which does
    // not exist yet when the table is built.
    struct Case {
        const char* name;
        std::function<void()> fault;
        BatchStep step;
        const char* reason;
    };
    // The cases follow the order of a run, from a write without an answer to a check that fails.
    // In the fourth, a bath of 27.0 plus the new offset of 0.5 gives 27.5, above the band's upper
    // end of 26.0.
    const Case cases[] = {
        {"silent after two writes", [this] { bench.writesLeft = 2; }, BatchStep::Write, "no reply"},
        {"address acknowledged, not taken", [this] { module->setStuck(info(Param::Address).reg, true); },
         BatchStep::Write,
         "the module acknowledged station 7 and did not answer there (COM3 at 9600 8N1, station 7): no "
         "reply"},
        {"offset register stuck", [this] { module->setStuck(info(Param::Offset1).reg, true); },
         BatchStep::ReadBack, "offset1"},
        {"channel out of its band", [this] { module->setBath(0, 27.0); }, BatchStep::Check, "ch1 27.5"},
        {"sensor open", [this] { module->setSensorFault(0, true); }, BatchStep::Check, "ch1: sensor fault"},
    };
    // One runner serves all the cases, so anything that a failed unit left behind would show in
    // the next one.
    makeRunner();
    quint16 id = 0x2000;
    for (const Case& c : cases) {
        plugIn(++id);
        // Has to come after plugIn(), since the faults are set on the module just put in.
        c.fault();
        const UnitRecord bad = runUnit();
        EXPECT_FALSE(bad.pass) << c.name;
        EXPECT_EQ(bad.failedStep, c.step) << c.name << ": " << stepName(bad.failedStep).toStdString();
        EXPECT_TRUE(bad.reason.contains(QLatin1String(c.reason)))
            << c.name << ": " << bad.reason.toStdString();

        plugIn(++id); // the next module, at the factory line again
        const UnitRecord good = runUnit();
        EXPECT_TRUE(good.pass) << c.name << ", the unit after: " << good.reason.toStdString();
    }
    const QVector<UnitRecord> rows = store.units(QStringLiteral("batch-1"));
    // Five cases with a bad and a good unit each. The bad unit of case n, counted from 0, is row
    // 2n, so row 4 below belongs to the stuck offset register.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[0].failedStep, BatchStep::Write);
    EXPECT_FALSE(rows[0].value(Param::Offset1)->readBack); // it never got that far
    // The stuck register kept its 0.0, and the record holds what was read, not what was written.
    EXPECT_EQ(rows[4].value(Param::Offset1)->readBack, std::optional<double>(0.0));
}

// A unit that stopped half-way records as written only what the module acknowledged.
TEST_F(Runner, OnlyAcknowledgedWritesAreRecordedAsWritten)
{
    makeRunner();
    plugIn(0x2100);
    bench.writesLeft = 2; // offset1 and b2 are answered; the address write is not
    const UnitRecord u = runUnit();
    ASSERT_EQ(u.failedStep, BatchStep::Write);
    const std::pair<Param, std::optional<double>> expected[] = {
        {Param::Offset1, 0.5},       {Param::B2, 3435},         {Param::Address, std::nullopt},
        {Param::Baud, std::nullopt}, {Param::B1, std::nullopt}, // not in the profile
    };
    // Looks at the stored row, since that is what outlasts the run.
    const QVector<UnitRecord> rows = store.units(QStringLiteral("batch-1"));
    ASSERT_EQ(rows.size(), 1);
    // An empty value has two causes here: the write was not acknowledged or not reached, or the
    // profile does not set the parameter.
    for (const auto& [param, written] : expected) {
        ASSERT_TRUE(rows[0].value(param)) << info(param).name;
        EXPECT_EQ(rows[0].value(param)->written, written) << info(param).name;
    }
}

// Between units another profile takes over; during one it is refused and the unit keeps its own.
TEST_F(Runner, AnotherProfileTakesOverOnlyBetweenUnits)
{
    makeRunner();
    const BatchProfileResult other = BatchProfile::parse(
        R"({"name": "line B", "parameters": {"offset1": -0.5}})", QStringLiteral("b.json"));
    ASSERT_TRUE(other.profile) << other.error.toStdString();
    // Taken from the runner's own options, so that only the profile changes and the port remains
    // COM3.
    PortSettings factory = runner->options().factory;
    runner->start(); // nothing plugged in: waiting
    clock.advance(500);
    ASSERT_TRUE(runner->isRunning());
    // Waiting for a module already counts as being in a unit, so the change is refused even though
    // nothing has been read or written on a module.
    EXPECT_FALSE(runner->setProfile(*other.profile, factory));
    plugIn(0x2200);
    // The runner was started above, so the test turns the clock itself; runUnit() would start it a
    // second time.
    ASSERT_TRUE(clock.advanceUntil([&] { return !finished.empty(); }, kLimitMs));
    EXPECT_EQ(finished.back().profileName, QStringLiteral("line A"));
    EXPECT_TRUE(runner->setProfile(*other.profile, factory));
    plugIn(0x2201);
    const UnitRecord u = runUnit();
    EXPECT_TRUE(u.pass) << u.reason.toStdString();
    EXPECT_EQ(u.profileName, QStringLiteral("line B"));
    // Name and hash must change together, or a record would point to the wrong profile.
    EXPECT_EQ(u.profileHash, QString::fromLatin1(other.profile->sha256));
}

TEST_F(Runner, WaitsForAModuleThenGivesUpAtItsLimit)
{
    BatchRunner::Options options;
    options.waitLimit = std::chrono::milliseconds(3000);
    makeRunner(kProfile, options);
    runner->start();
    // Half of the 3 s limit, so a runner that still waits here has not given up early.
    clock.advance(1500);
    EXPECT_TRUE(finished.empty()) << "no module yet: still waiting";
    EXPECT_GT(line.writes().size(), 2u) << "asks again while it waits";
    // Plugged in during the wait, without another start: the asking itself must find the module.
    plugIn(0x3001);
    ASSERT_TRUE(clock.advanceUntil([&] { return !finished.empty(); }, kLimitMs));
    EXPECT_TRUE(finished.back().pass) << finished.back().reason.toStdString();

    bench.unplug(); // nothing on the line
    const UnitRecord none = runUnit();
    EXPECT_FALSE(none.pass);
    EXPECT_EQ(none.failedStep, BatchStep::Wait);
    EXPECT_FALSE(none.moduleId);
    // Two rows: the module that came late and the attempt that found none, which has no ID.
    EXPECT_EQ(store.units().size(), 2); // the attempt is a row too
}

TEST_F(Runner, DetectFindsAModuleAwayFromTheFactoryRate)
{
    const char* json = R"({"parameters": {"offset1": 0.5}, "factory": {"detect": true}})";
    BatchRunner::Options options;
    // Leaves time to try other rates, and still ends before the 20 s that runUnit() allows.
    options.waitLimit = std::chrono::milliseconds(15000);
    makeRunner(json, options);
    plugIn(0x6001);
    // The register and the rate at which the bench talks are set apart from each other, so both
    // have to be changed to make a module that really is at 38400.
    module->write(info(Param::Baud).reg, 7); // 38400
    bench.talkingBaud = 38400;
    const UnitRecord u = runUnit();
    EXPECT_TRUE(u.pass) << u.reason.toStdString();
    // The profile sets no baud, so the line stays at the rate where the module was found.
    EXPECT_EQ(line.settings().baud, 38400);
    EXPECT_EQ(module->read(info(Param::Offset1).reg), 5);

    // Without detect the same module is never found.
    makeRunner(R"({"parameters": {"offset1": 0.5}})", options);
    plugIn(0x6002);
    module->write(info(Param::Baud).reg, 7);
    bench.talkingBaud = 38400;
    const UnitRecord missed = runUnit();
    EXPECT_FALSE(missed.pass);
    EXPECT_EQ(missed.failedStep, BatchStep::Wait);
}

TEST_F(Runner, AnUnplugMidUnitFailsItAndTheNextUnitOpensThePortAfresh)
{
    // The line stays as it was: only a fresh open finds the new device.
    BatchRunner::Options options;
    options.waitLimit = std::chrono::milliseconds(3000);
    makeRunner(R"({"parameters": {"offset1": 0.5, "b1": 3900, "b2": 3900}})", options);
    plugIn(0x7001);
    // Counted from the present virtual time, so it has to be set right before the unit starts.
    line.loseAt(clock.now() + 40); // during the writes
    const UnitRecord lost = runUnit();
    EXPECT_FALSE(lost.pass);
    EXPECT_TRUE(lost.reason.contains(QLatin1String("port lost"))) << lost.reason.toStdString();
    plugIn(0x7002);
    const UnitRecord next = runUnit();
    EXPECT_TRUE(next.pass) << next.reason.toStdString();
}

TEST_F(Runner, TheSameIdTwiceIsFlagged)
{
    makeRunner();
    plugIn(0x4001);
    EXPECT_FALSE(runUnit().duplicate);
    plugIn(0x4002);
    EXPECT_FALSE(runUnit().duplicate);
    // Another module came in between, so comparing with the previous unit alone would miss the
    // repeat.
    plugIn(0x4001);
    const UnitRecord again = runUnit();
    EXPECT_TRUE(again.duplicate);
    // The flag must reach the database too, not only the signalled record.
    EXPECT_TRUE(store.units().back().duplicate);
}

TEST_F(Runner, LineSettingsThatApplyAfterARestartAreWaitedFor)
{
    const char* json = R"({"parameters": {"address": 7, "baud": 19200, "offset1": 0.5},
        "line-settings-apply": "after-restart"})";
    BatchRunner::Options options;
    options.restartLimit = std::chrono::milliseconds(10000);
    makeRunner(json, options);
    // Puts the bench in the same mode as the profile: new line settings are stored at once but
    // take effect only at a restart.
    bench.afterRestart = true;
    plugIn(0x5001);
    runner->start();
    // Stops the clock as soon as the runner begins to wait, so the 3 s below are counted from
    // there, well within the 10 s limit.
    ASSERT_TRUE(
        clock.advanceUntil([&] { return !steps.empty() && steps.back() == BatchStep::Restart; }, kLimitMs));
    clock.advance(3000);
    EXPECT_TRUE(finished.empty()) << "waits for the restart";
    // Until the restart the module still talks on its old line, where all the writes went.
    EXPECT_EQ(module->station(), 7);
    bench.restart(); // power off and on
    ASSERT_TRUE(clock.advanceUntil([&] { return !finished.empty(); }, kLimitMs));
    EXPECT_TRUE(finished.back().pass) << finished.back().reason.toStdString();
    EXPECT_EQ(line.settings().baud, 19200);

    plugIn(0x5002);
    runner->start();
    // This module is never restarted, so the unit ends only when the runner's 10 s limit runs out.
    ASSERT_TRUE(clock.advanceUntil([&] { return finished.size() == 2; }, kLimitMs));
    EXPECT_FALSE(finished.back().pass) << "never restarted";
    EXPECT_EQ(finished.back().failedStep, BatchStep::Restart);
}

} // namespace

// A database that stops taking units (a full disk, a lost drive) ends the batch at that unit: the unit
// is a failure, and no further module is asked for, let alone written.
TEST_F(Runner, AUnitTheRecordCannotTakeHaltsTheBatchBeforeTheNextModule)
{
    plugIn(0x1001);
    makeRunner();
    // A unit that passes first shows that the store worked, so the later failure is due to closing
    // it.
    ASSERT_TRUE(runUnit().pass);
    EXPECT_FALSE(runner->isHalted());

    plugIn(0x1002);
    store.close(); // the record can take nothing more
    // The module itself is fine and would have passed; only the missing record turns the unit into
    // a failure.
    const UnitRecord lost = runUnit();
    EXPECT_FALSE(lost.pass);
    EXPECT_EQ(lost.failedStep, BatchStep::Record);
    EXPECT_TRUE(lost.reason.startsWith(QLatin1String("not recorded: "))) << lost.reason.toStdString();
    EXPECT_TRUE(runner->isHalted());
    EXPECT_TRUE(runner->haltReason().contains(QLatin1String("could not be recorded")))
        << runner->haltReason().toStdString();

    plugIn(0x1003);
    // Both counts are taken after the halt, so that anything the next start sends or begins would
    // show as a difference.
    const std::size_t writes = line.writes().size();
    const std::size_t stepsBefore = steps.size();
    // A start after the halt must do nothing at all, although a good module is waiting.
    runner->start();
    clock.advance(5000);
    EXPECT_FALSE(runner->isRunning());
    EXPECT_EQ(line.writes().size(), writes) << "a module was asked for after the record failed";
    EXPECT_EQ(steps.size(), stepsBefore);
    // The unit that passed and the one that was lost; the refused start adds no record.
    EXPECT_EQ(finished.size(), 2u);
}

// The English the database and the CSV keep for each kind of failure, as records before the typed
// failure held it: reports and peers read these lines.
TEST(UnitFailureEnglish, EachKindKeepsTheRecordsWording)
{
    // All the details are filled in once and only the kind changes from row to row. Each text must
    // therefore pick its own details and leave out the others, such as the moved parameter, which
    // none of these rows mentions.
    UnitFailure f;
    f.outcome = Outcome::of(Outcome::Kind::NoReply);
    f.line.port = QStringLiteral("COM4");
    f.line.station = 7;
    f.limitSeconds = 2.5;
    f.otherId = 0x1003;
    f.moved = Param::Baud;
    f.movedRaw = 4;
    f.param = Param::Ch2;
    f.measured = 31;
    f.reference = 25;
    f.band = 0.5;
    using K = UnitFailure::Kind;
    // Temperatures print with one decimal, so 31 becomes 31.0, while the limit and the band print
    // as 2.5 and 0.5.
    const struct Row {
        K kind;
        const char* text;
    } rows[] = {
        {K::None, ""},
        {K::Request, "no reply"},
        {K::NoModule, "no module answered at COM4 at 9600 8N1, station 7 within 2.5 s (no reply)"},
        {K::AnotherModule, "another module (ID 0x1003) answered after the restart"},
        {K::CannotReopen, "cannot reopen COM4 at 9600 8N1, station 7"},
        {K::OutsideBand, "ch2 31.0 °C is outside 25.0 °C ± 0.5"},
        {K::SensorFault, "ch2: sensor fault"},
    };
    for (const Row& r : rows) {
        f.kind = r.kind;
        // The degree and plus-minus signs take more than one byte in UTF-8, so the text must be
        // decoded as such and not as Latin-1.
        EXPECT_EQ(englishText(f), QString::fromUtf8(r.text)) << int(r.kind);
    }
}
