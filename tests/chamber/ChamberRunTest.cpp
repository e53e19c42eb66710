// The chamber run on the virtual clock, against simulated modules on one scripted line.
#include "chamber/ChamberRun.h"
#include "chamber/LineCapacity.h"
#include "chamber/StepFinder.h"
#include "record/PollCsvReader.h"
#include "tests/chamber/ChamberBus.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace std::chrono_literals;
using C = ChamberFailure::Criterion;

QList<int> sixteen()
{
    QList<int> s;
    for (int i = 1; i <= 16; ++i)
        s << i;
    return s;
}

ChamberSetup setupFor(const ChamberBus& bus, const QList<int>& stations, std::chrono::milliseconds interval)
{
    ChamberSetup s;
    s.line = bus.line.settings();
    s.stations = QVector<int>(stations.begin(), stations.end());
    s.interval = interval;
    return s;
}

// Runs until the run finishes or limit ms of virtual time pass.
void runUntilFinished(ChamberBus& bus, ChamberRun& run, qint64 limitMs)
{
    bus.clock.advanceUntil([&] { return run.phase() == ChamberRun::Phase::Finished; }, limitMs, 5);
}

const ChamberModule& moduleAt(const ChamberRun& run, int station)
{
    for (const ChamberModule& m : run.modules())
        if (m.station() == station)
            return m;
    throw std::runtime_error("no such station");
}

TEST(LineCapacity, PerStationCostFollowsTheRate)
{
    // 9600 8N1: a character is 1.0417 ms. Reading ch1 and ch2 (adjacent): 8 bytes out, 9 back, 3.5
    // characters of silence after each, and the module's 10 ms: 8.33 + 9.38 + 7.29 + 10 = 35.0 ms.
    LineCapacity slow{PortSettings{}, {Param::Ch1, Param::Ch2}};
    EXPECT_NEAR(double(slow.perStation().count()), 35000.0, 50.0);
    EXPECT_NEAR(double(slow.shortestInterval(16).count()), 560.0, 1.0);
    // 115200: 0.69 + 0.78 + 2 × 1.75 (the fixed silence above 19200) + 10 = 14.97 ms.
    PortSettings fast;
    fast.baud = 115200;
    LineCapacity quick{fast, {Param::Ch1, Param::Ch2}};
    EXPECT_NEAR(double(quick.perStation().count()), 14970.0, 30.0);
    EXPECT_NEAR(quick.wireLimitedRate(), 1e6 / 4970.0, 5.0);
    // Registers apart cost a request each.
    LineCapacity apart{PortSettings{}, {Param::Ch1, Param::ModuleTemp}};
    EXPECT_GT(apart.perStation(), slow.perStation() + 20ms);
}

TEST(ChamberRun, RefusesAnIntervalTheLineCannotCarry)
{
    ChamberBus bus(sixteen(), 9600);
    ChamberRun tooFast(*bus.engine, bus.clock, setupFor(bus, sixteen(), 500ms));
    const auto shortest = tooFast.shortestInterval(16);
    EXPECT_NEAR(double(shortest.count()), 560.0, 1.5);
    ASSERT_TRUE(tooFast.intervalRefusal(16));
    EXPECT_TRUE(tooFast.intervalRefusal(16)->contains(QStringLiteral("%1 ms").arg(shortest.count())))
        << tooFast.intervalRefusal(16)->toStdString();
    EXPECT_FALSE(tooFast.intervalRefusal(8)); // half the stations fit
    ChamberRun justShort(*bus.engine, bus.clock, setupFor(bus, sixteen(), shortest - 1ms));
    EXPECT_TRUE(justShort.intervalRefusal(16));
    ChamberRun fits(*bus.engine, bus.clock, setupFor(bus, sixteen(), shortest));
    EXPECT_FALSE(fits.intervalRefusal(16));
    // One station is counted as one (35 ms a station at 9600 does not fit in 20 ms).
    ChamberRun tiny(*bus.engine, bus.clock, setupFor(bus, sixteen(), 20ms));
    ASSERT_TRUE(tiny.intervalRefusal(1));
    EXPECT_TRUE(tiny.intervalRefusal(1)->contains(QLatin1String("too short for 1 station at 9600 bit/s")))
        << tiny.intervalRefusal(1)->toStdString();
    EXPECT_TRUE(tooFast.intervalRefusal(16)->contains(QLatin1String("too short for 16 stations at")))
        << tooFast.intervalRefusal(16)->toStdString();
}

// The turnaround the first cycle showed replaces the guess in the interval check: a slow module makes an
// interval the guess accepted too short, and quick modules allow a shorter one than the guess.
TEST(ChamberRun, ShortestIntervalFollowsTheTurnaroundOfTheFirstCycle)
{
    struct Case {
        const char* name;
        int baud;
        int slowStation; // 0: every module at the bus's own turnaround
        int slowMs;
    };
    const Case cases[] = {
        {"quick modules at 115200", 115200, 0, ChamberBus::kTurnaroundMs},
        {"one slow module at 115200", 115200, 7, 40},
        {"one slow module at 9600", 9600, 16, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChamberBus bus(sixteen(), c.baud);
        if (c.slowStation)
            bus.turnaroundMs[c.slowStation] = c.slowMs;
        // Planned with the guess, which accepts it; the first cycle decides.
        const auto guessed = ChamberRun::shortestInterval(setupFor(bus, sixteen(), 1s), 16);
        ChamberSetup s = setupFor(bus, sixteen(), guessed);
        s.cycles = 3;
        ChamberRun run(*bus.engine, bus.clock, s);
        ASSERT_FALSE(run.intervalRefusal(16));
        int measured = 0;
        QObject::connect(&run, &ChamberRun::turnaroundMeasured, [&] {
            ++measured;
            EXPECT_EQ(run.cycles(), 1);
        });
        // A module slowing down later does not move what the first cycle showed.
        QObject::connect(&run, &ChamberRun::cycleDone, [&] { bus.turnaroundMs[1] = 200; });
        run.start();
        runUntilFinished(bus, run, 20000);
        ASSERT_EQ(measured, 1);
        ASSERT_TRUE(run.measuredTurnaround());
        // The bus answers right after the request, without the silence that ends it (1.75 ms above
        // 19200, 3.5 characters below), which the capacity counts on its own. Round trips are whole
        // milliseconds and the bus rounds the wire time up: within 1 ms above.
        const double silenceMs =
            c.baud > 19200 ? 1.75 : 3.5 * double(bus.line.settings().wireTime(1).count()) / 1000.0;
        const double seenMs = double(run.measuredTurnaround()->count()) / 1000.0;
        EXPECT_GE(seenMs, c.slowMs - silenceMs - 0.01);
        EXPECT_LT(seenMs, c.slowMs - silenceMs + 1.0);
        // Never below what was seen, and not far above it either.
        LineCapacity wire{bus.line.settings(), {Param::Ch1, Param::Ch2}};
        const double perStationWire = double(wire.wireOnly().count()) / 1000.0;
        const double shortest = double(run.shortestInterval(16).count());
        EXPECT_GE(shortest, 16 * (perStationWire + seenMs));
        EXPECT_LE(shortest, 16 * (perStationWire + c.slowMs * 1.25 + 2.0) + 1.0);
        const bool slowerThanTheGuess = c.slowMs > 10;
        EXPECT_EQ(run.intervalRefusal(16).has_value(), slowerThanTheGuess);
        if (slowerThanTheGuess) {
            EXPECT_TRUE(run.intervalRefusal(16)->contains(QLatin1String("in the first cycle")))
                << run.intervalRefusal(16)->toStdString();
        } else {
            EXPECT_LT(run.shortestInterval(16), guessed);
        }
    }
}

TEST(ChamberRun, PollsEveryStationOncePerCycleAndReadsTheIds)
{
    ChamberBus bus(sixteen());
    ChamberSetup s = setupFor(bus, sixteen(), 500ms);
    s.cycles = 4;
    ChamberRun run(*bus.engine, bus.clock, s);
    std::vector<PollRow> rows;
    QObject::connect(&run, &ChamberRun::row, [&](const PollRow& r) { rows.push_back(r); });
    run.start();
    runUntilFinished(bus, run, 10000);
    ASSERT_EQ(run.phase(), ChamberRun::Phase::Finished);
    ASSERT_EQ(rows.size(), 64u);
    for (int st = 1; st <= 16; ++st) {
        EXPECT_EQ(moduleAt(run, st).id(), quint16(23100 + st));
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const PollRow& r) { return r.station == st; }),
                  4);
    }
    // Cycles start an interval apart: the fourth cycle's first poll at 1.5 s after the first's.
    EXPECT_EQ((rows[48].elapsed - rows[0].elapsed).count(), 1500);
    EXPECT_EQ(rows[17].station, 2);
}

TEST(ChamberRun, SilentStationIsTriedLessOftenAndCostsAtMostOneTimeoutPerCycle)
{
    ChamberBus bus(sixteen());
    ChamberSetup s = setupFor(bus, sixteen(), 1s);
    s.cycles = 24;
    ChamberRun run(*bus.engine, bus.clock, s);
    std::vector<std::chrono::milliseconds> cycleTimes;
    std::pair<int, int> duringSilence;
    QObject::connect(&run, &ChamberRun::cycleDone, [&] {
        cycleTimes.push_back(run.lastCycleTime());
        if (run.cycles() == 2)
            bus.muted = {9, 12};
        if (run.cycles() == 16) {
            bus.muted = {};
            duringSilence = {bus.requests[9], bus.requests[12]};
        }
    });
    run.start();
    runUntilFinished(bus, run, 60000);
    ASSERT_EQ(cycleTimes.size(), 24u);
    const auto healthy = cycleTimes[0];
    const auto timeout = bus.engine->timeoutFor(Frame::readHolding(9, info(Param::Ch1).reg, 2));
    // Cycle 2 finds both gone (two timeouts); after that at most one silent station is tried per cycle.
    for (std::size_t c = 3; c < 16; ++c)
        EXPECT_LE(cycleTimes[c], healthy + timeout + 2ms) << "cycle " << c;
    EXPECT_GT(cycleTimes[2], healthy + timeout);
    // The ID read and cycles 0-1 answered; silent from cycle 2, tried again two, then four cycles on,
    // never both in one cycle: 9 at 2, 4, 8 and 12 at 2, 5, 9.
    EXPECT_EQ(duringSilence.first, 1 + 2 + 3);
    EXPECT_EQ(duringSilence.second, 1 + 2 + 3);
    // Back once a try finds it answering (9 due at 16, 12 at 17), then every cycle again.
    EXPECT_FALSE(moduleAt(run, 9).isSilent());
    EXPECT_FALSE(moduleAt(run, 12).isSilent());
    EXPECT_EQ(bus.requests[9], 1 + 2 + 3 + 8);
    EXPECT_EQ(bus.requests[12], 1 + 2 + 3 + 7);
    EXPECT_EQ(bus.requests[5], 1 + 24);
}

// A module that stops answering, or answers only after its window (its reply then reaches the line while
// other stations are asked): its tries never hold a cycle by waiting for the line, they are never closer
// than the settle time, and no reply of it is ever taken for a value, its own or another station's.
TEST(ChamberRun, ASilentOrLateModuleHoldsNoCycleAndItsLateRepliesAreNeverValues)
{
    struct Case {
        const char* name;
        std::optional<int> lateMs; // station 9 answers this late; none: it stops answering
    };
    const Case cases[] = {
        {"silent", std::nullopt}, {"answers after 400 ms", 400}, {"answers after 700 ms", 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChamberBus bus(sixteen());
        for (int st = 1; st <= 16; ++st)
            bus.offset[st] = 0.1 * st; // a reading shows whose reply it came from
        ChamberSetup s = setupFor(bus, sixteen(), 250ms);
        s.cycles = 32;
        ChamberRun run(*bus.engine, bus.clock, s);
        std::vector<std::chrono::milliseconds> cycleTimes;
        QObject::connect(&run, &ChamberRun::cycleDone, [&] {
            cycleTimes.push_back(run.lastCycleTime());
            if (run.cycles() != 2)
                return;
            if (c.lateMs)
                bus.turnaroundMs[9] = *c.lateMs;
            else
                bus.muted = {9};
        });
        std::vector<PollRow> rows;
        QObject::connect(&run, &ChamberRun::row, [&](const PollRow& r) { rows.push_back(r); });
        // Station 9's frames that reached the line outside their window, so the case shows what it says.
        int lateFramesOf9 = 0;
        auto countLate = [&](const QByteArray& bytes) { lateFramesOf9 += bytes.startsWith('\x09'); };
        QObject::connect(bus.engine.get(), &TransactionEngine::late, countLate);
        QObject::connect(bus.engine.get(), &TransactionEngine::skipped, countLate);
        const qint64 startedAt = bus.clock.now();
        run.start();
        runUntilFinished(bus, run, 30000);
        ASSERT_EQ(cycleTimes.size(), 32u);
        EXPECT_EQ(lateFramesOf9 > 0, c.lateMs.has_value());

        // No cycle waits for the line: at most one timeout on top of a healthy cycle, and the run keeps
        // its interval.
        const auto timeout = bus.engine->timeoutFor(Frame::readHolding(9, info(Param::Ch1).reg, 2));
        for (std::size_t i = 0; i < cycleTimes.size(); ++i)
            EXPECT_LE(cycleTimes[i], cycleTimes[0] + timeout + 2ms) << "cycle " << i;
        EXPECT_LE(bus.clock.now() - startedAt, 32 * 250 + 250);

        // Every value is the reading of the station it is recorded for; station 9 gives none once late.
        const qint64 slowFrom = rows[2 * 16].elapsed.count();
        for (const PollRow& r : rows) {
            const int st = r.station.value_or(0);
            if (st == 9 && r.elapsed.count() >= slowFrom) {
                EXPECT_EQ(r.outcome, PollOutcome::NoReply) << "at " << r.elapsed.count();
                EXPECT_FALSE(r.values[0] || r.values[1]) << "at " << r.elapsed.count();
                continue;
            }
            ASSERT_EQ(r.outcome, PollOutcome::Ok) << "station " << st << " at " << r.elapsed.count();
            for (const std::optional<double>& v : r.values)
                EXPECT_NEAR(v.value_or(0.0), 25.0 + 0.1 * st, 0.04) << "station " << st;
        }
        for (const ChamberModule& m : run.modules()) {
            if (m.station() != 9) {
                EXPECT_EQ(m.statistics().misses(), 0) << "station " << m.station();
            }
        }

        // Still tried, and never before the line settled after its last try.
        const std::vector<qint64>& sent = bus.sentAt[9];
        ASSERT_GE(sent.size(), 6u); // the ID, cycles 0-1, and at least three tries once slow
        for (std::size_t i = 4; i < sent.size(); ++i)
            EXPECT_GE(sent[i] - sent[i - 1], bus.engine->settleTime().count()) << "try " << i;
        EXPECT_TRUE(moduleAt(run, 9).isSilent());
    }
}

TEST(StepFinder, StartsAfterTheHoldAndEndsWhenTheReferenceLeaves)
{
    StepFinder f(0.2, 60s);
    using Ch = StepFinder::Change;
    std::vector<std::pair<int, Ch>> changes;
    // 25 °C with ±0.05 ripple for 3 min, a ramp to 40 °C over 5 min, then 40 °C for 3 min.
    for (int s = 0; s <= 660; s += 5) {
        double v = s < 180   ? 25.0 + (s % 10 ? 0.05 : -0.05)
                   : s < 480 ? 25.0 + 15.0 * (s - 180) / 300.0
                             : 40.0;
        const Ch c = f.add(std::chrono::seconds(s), v);
        if (c != Ch::None)
            changes.push_back({s, c});
    }
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0], std::make_pair(60, Ch::Started));
    EXPECT_EQ(changes[1].second, Ch::Ended);
    EXPECT_EQ(changes[1].first, 185); // 25.25 is more than 0.2 from 25.0
    EXPECT_EQ(changes[2], std::make_pair(540, Ch::Started));
    EXPECT_NEAR(f.level(), 40.0, 1e-9);
}

// A compressed chamber profile: 25 °C, ramp to 40 °C, hold, ramp to -10 °C, hold.
double profile(qint64 ms)
{
    const double s = double(ms) / 1000.0;
    if (s < 120)
        return 25.0;
    if (s < 180)
        return 25.0 + 15.0 * (s - 120) / 60.0;
    if (s < 300)
        return 40.0;
    if (s < 360)
        return 40.0 - 50.0 * (s - 300) / 60.0;
    return -10.0;
}

TEST(ChamberRun, FindsTheStepsAndJudgesEachModule)
{
    ChamberBus bus(sixteen());
    bus.profile = profile;
    bus.offset[4] = 0.8;              // out of tolerance on every step
    bus.offset[11] = -0.3;            // inside ±0.5
    bus.modules[7]->setNoise(0, 0.4); // noisy ch1
    ChamberSetup s = setupFor(bus, sixteen(), 1s);
    s.duration = 480s;
    s.reference.station = 1;
    s.stepBand = 0.3;
    s.stepHold = 30s;
    s.criteria.stepError = 0.5;
    s.criteria.maxMisses = 3;
    s.criteria.maxStdDev = 0.2;
    QTemporaryDir dir;
    s.csvPath = dir.filePath(QStringLiteral("chamber.csv"));
    ChamberRun run(*bus.engine, bus.clock, s);
    QObject::connect(&run, &ChamberRun::cycleDone, [&] {
        if (run.cycles() == 200)
            bus.muted = {9};
    });
    run.start();
    runUntilFinished(bus, run, 500000);
    ASSERT_EQ(run.phase(), ChamberRun::Phase::Finished);

    ASSERT_EQ(run.steps().size(), 3u);
    const double levels[] = {25.0, 40.0, -10.0};
    const int starts[] = {30, 210, 390}; // hold after each plateau begins
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(*run.steps()[i].reference().mean(), levels[i], 0.1) << i;
        EXPECT_NEAR(double(run.steps()[i].start().count()) / 1000.0, starts[i], 1.5) << i;
    }
    // Station 4 is 0.8 off, the others within a tenth: the spread of each step is that 0.8.
    EXPECT_NEAR(*run.steps()[1].spread(0), 0.8 + 0.3, 0.15);

    for (const ChamberModule& m : run.modules()) {
        const std::optional<ChamberFailure> f = m.firstFailure();
        switch (m.station()) {
        case 4:
            ASSERT_TRUE(f);
            EXPECT_EQ(f->criterion, C::StepError);
            EXPECT_EQ(f->step, 1);
            EXPECT_NEAR(f->found, 0.8, 0.1);
            break;
        case 7:
            ASSERT_TRUE(f);
            EXPECT_EQ(f->criterion, C::StdDev);
            EXPECT_EQ(f->column, ReadingColumn{ReadingColumn::Reading::Ch1});
            break;
        case 9:
            ASSERT_TRUE(f);
            EXPECT_EQ(f->criterion, C::Misses);
            // Silent from cycle 200 of 480: tried at 200, 202, 206, then every eighth cycle.
            EXPECT_EQ(m.statistics().misses(), 3 + 34);
            break;
        default:
            EXPECT_EQ(m.verdict(), ChamberModule::Verdict::Pass)
                << m.station() << " " << describe(*f).toStdString();
        }
    }

    // Every poll is a row of the record, the verdict lines after them.
    QString error;
    const std::optional<PollCsvContent> csv = PollCsvReader::readFile(s.csvPath, &error);
    ASSERT_TRUE(csv) << error.toStdString();
    int polls = 0;
    for (const ChamberModule& m : run.modules())
        polls += m.statistics().polls();
    EXPECT_EQ(int(csv->rows.size()), polls);
    EXPECT_TRUE(csv->stationColumn);
    EXPECT_TRUE(csv->malformedLines.isEmpty());
    EXPECT_EQ(
        std::count_if(csv->rows.begin(), csv->rows.end(),
                      [](const PollRow& r) { return r.station == 9 && r.outcome == PollOutcome::NoReply; }),
        37);
    ASSERT_FALSE(csv->runs.isEmpty());
    EXPECT_TRUE(csv->runs[0].verdicts.join(u'\n').contains(
        QStringLiteral("station 4 (ID 23104): FAIL: step 1 ch1 error")))
        << csv->runs[0].verdicts.join(u'\n').toStdString();
}

// The chamber moves to another level between two polls of one cycle, after any of its polls: the cycle
// ends the step and none of its readings joins it, so every module's error over each step is its own
// (here none) and not a mix of readings taken before and after the change.
TEST(ChamberRun, AChamberChangeWithinACycleEndsTheStepWithoutItsReadings)
{
    for (int changeAfter = 1; changeAfter < 16; ++changeAfter) {
        SCOPED_TRACE(testing::Message() << "change after poll " << changeAfter << " of the cycle");
        ChamberBus bus(sixteen());
        double bath = 25.0;
        bus.profile = [&](qint64) { return bath; };
        ChamberSetup s = setupFor(bus, sixteen(), 250ms);
        s.reference.station = 1;
        s.stepBand = 0.3;
        s.stepHold = 1s;
        s.criteria.stepError = 0.5;
        s.cycles = 24;
        ChamberRun run(*bus.engine, bus.clock, s);
        // Armed in the third cycle of the first step; the change comes in the midst of that cycle.
        int cyclesInStep = 0;
        int polledWhileArmed = -1;
        QObject::connect(&run, &ChamberRun::cycleDone, [&] {
            if (run.steps().size() == 1 && ++cyclesInStep == 2)
                polledWhileArmed = 0;
        });
        QObject::connect(&run, &ChamberRun::row, [&](const PollRow&) {
            if (polledWhileArmed >= 0 && ++polledWhileArmed == changeAfter) {
                bath = 40.0;
                polledWhileArmed = -1;
            }
        });
        run.start();
        runUntilFinished(bus, run, 20000);
        ASSERT_EQ(bath, 40.0);
        ASSERT_EQ(run.steps().size(), 2u);
        const double levels[] = {25.0, 40.0};
        for (std::size_t st = 0; st < 2; ++st) {
            const ChamberStep& step = run.steps()[st];
            EXPECT_NEAR(step.reference().mean().value_or(0.0), levels[st], 0.05) << "step " << st + 1;
            for (std::size_t i = 0; i < 16; ++i) {
                for (std::size_t col = 0; col < 2; ++col) {
                    ASSERT_TRUE(step.error(i, col).mean()) << "step " << st + 1 << " module " << i;
                    EXPECT_NEAR(*step.error(i, col).mean(), 0.0, 0.05)
                        << "step " << st + 1 << " module " << i;
                }
            }
        }
        // Step 1 held two clean cycles before the change.
        EXPECT_EQ(run.steps()[0].error(5, 0).values(), 2);
        for (const ChamberModule& m : run.modules())
            EXPECT_EQ(m.verdict(), ChamberModule::Verdict::Pass) << "station " << m.station();
    }
}

TEST(ChamberRun, MarkedStepsAgainstATypedReference)
{
    ChamberBus bus({1, 2});
    bus.offset[2] = 0.4;
    ChamberSetup s = setupFor(bus, {1, 2}, 1s);
    s.reference.value = 25.2;
    s.criteria.stepError = 0.3;
    ChamberRun run(*bus.engine, bus.clock, s);
    run.start();
    bus.clock.advance(5500);
    run.markStep();
    bus.clock.advance(10000);
    run.endStep();
    bus.clock.advance(5000);
    run.stop();
    ASSERT_EQ(run.steps().size(), 1u);
    EXPECT_TRUE(run.steps()[0].isMarked());
    EXPECT_EQ(run.steps()[0].reference().values(), 10);
    EXPECT_NEAR(*run.steps()[0].error(0, 0).mean(), -0.2, 0.06);
    EXPECT_NEAR(*run.steps()[0].error(1, 0).mean(), 0.2, 0.06);
    EXPECT_EQ(run.modules()[0].verdict(), ChamberModule::Verdict::Pass);
    EXPECT_EQ(run.modules()[1].verdict(), ChamberModule::Verdict::Pass);
}

TEST(ChamberRun, ScanFindsTheStationsThatAnswer)
{
    ChamberBus bus({3, 5, 6});
    ChamberSetup s = setupFor(bus, {}, 1s);
    s.scan = ChamberSetup::ScanRange{1, 10};
    s.cycles = 1;
    ChamberRun run(*bus.engine, bus.clock, s);
    run.start();
    runUntilFinished(bus, run, 10000);
    ASSERT_EQ(run.modules().size(), 3u);
    EXPECT_EQ(run.modules()[1].station(), 5);
    EXPECT_EQ(run.modules()[1].id(), quint16(23105));
    for (int st = 1; st <= 10; ++st)
        EXPECT_EQ(bus.requests[st], st == 3 || st == 5 || st == 6 ? 2 : 1) << st;
}

// A run that ends before any step could be judged passes nobody, however far off a module reads.
TEST(ChamberRun, AModuleWithNoJudgedStepIsNotJudgedNeverPass)
{
    struct Case {
        const char* name;
        bool findSteps;
        bool markAndStop;               // a step marked, and the run stopped with it open
        ChamberModule::Verdict verdict; // station 1, reading 80 °C
        ChamberModule::Verdict other;   // station 2, reading the reference
        const char* line;               // how station 1's verdict line goes on
    };
    const Case cases[] = {
        {"short run, default hold", true, false, ChamberModule::Verdict::NotJudged,
         ChamberModule::Verdict::NotJudged,
         "NOT JUDGED: no step found: the reference never stayed within the band (0.20 °C) for the hold time "
         "(120 s)"},
        {"steps marked by hand, none marked", false, false, ChamberModule::Verdict::NotJudged,
         ChamberModule::Verdict::NotJudged, "NOT JUDGED: no step marked"},
        {"a marked step closed by the stop", false, true, ChamberModule::Verdict::Fail,
         ChamberModule::Verdict::Pass, "FAIL: step 1 ch1 error +5"},
    };
    for (const Case& c : cases) {
        ChamberBus bus({1, 2});
        bus.offset[1] = 55.0; // 80 °C against 25 °C
        ChamberSetup s = setupFor(bus, {1, 2}, 1s);
        s.findSteps = c.findSteps;
        s.cycles = 4;
        ChamberRun run(*bus.engine, bus.clock, s);
        run.start();
        if (c.markAndStop) {
            bus.clock.advance(1500);
            run.markStep();
            bus.clock.advance(1500);
            run.stop();
        }
        runUntilFinished(bus, run, 10000);
        ASSERT_EQ(run.phase(), ChamberRun::Phase::Finished) << c.name;
        EXPECT_EQ(run.modules()[0].verdict(), c.verdict) << c.name;
        EXPECT_EQ(run.modules()[1].verdict(), c.other) << c.name;
        const QStringList lines = run.verdictLines();
        ASSERT_EQ(lines.size(), 2) << c.name;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("station 1 (ID 23101): ") + QString::fromUtf8(c.line)))
            << c.name << ": " << qPrintable(lines[0]);
    }
}

TEST(ChamberRun, OnlyCriteriaThatCanJudgeAreTaken)
{
    struct Case {
        const char* name;
        std::function<void(ChamberSetup&)> change;
        const char* refusal; // empty: taken
    };
    const Case cases[] = {
        {"defaults", [](ChamberSetup&) {}, ""},
        {"reference nan", [](ChamberSetup& s) { s.reference.value = std::nan(""); },
         "the reference must be a temperature in °C, not nan"},
        {"reference inf", [](ChamberSetup& s) { s.reference.value = HUGE_VAL; },
         "the reference must be a temperature in °C, not inf"},
        {"band zero", [](ChamberSetup& s) { s.stepBand = 0; }, "the step band must be above 0 °C, not 0"},
        {"band negative", [](ChamberSetup& s) { s.stepBand = -0.1; },
         "the step band must be above 0 °C, not -0.1"},
        {"band nan", [](ChamberSetup& s) { s.stepBand = std::nan(""); }, "the step band must be above 0 °C"},
        {"no hold", [](ChamberSetup& s) { s.stepHold = 0ms; }, "the hold time must be longer than zero"},
        {"reference station polled", [](ChamberSetup& s) { s.reference.station = 2; }, ""},
        {"reference station not polled", [](ChamberSetup& s) { s.reference.station = 5; },
         "the reference station 5 is not among the polled stations"},
        {"a typed reference needs no station", [](ChamberSetup& s) { s.reference.value = -40; }, ""},
    };
    for (const Case& c : cases) {
        ChamberSetup s;
        s.stations = {1, 2};
        c.change(s);
        const std::optional<QString> refusal = ChamberRun::setupRefusal(s);
        if (*c.refusal == 0)
            EXPECT_FALSE(refusal) << c.name << ": " << qPrintable(refusal.value_or(QString()));
        else
            EXPECT_TRUE(refusal && refusal->startsWith(QString::fromUtf8(c.refusal)))
                << c.name << ": " << qPrintable(refusal.value_or(QStringLiteral("taken")));
    }
}

// A scan's reference station is known only once the scan ends: absent, the run ends before polling.
TEST(ChamberRun, AScanWithoutTheReferenceStationEndsBeforePolling)
{
    ChamberBus bus({3, 5});
    ChamberSetup s = setupFor(bus, {}, 1s);
    s.scan = ChamberSetup::ScanRange{1, 6};
    s.reference.station = 4;
    ChamberRun run(*bus.engine, bus.clock, s);
    run.start();
    runUntilFinished(bus, run, 10000);
    EXPECT_EQ(run.failure(), QStringLiteral("the reference station 4 did not answer the scan"));
    EXPECT_EQ(run.cycles(), 0);
}

// A listener that refuses what a scan found ends the run there: no cycle follows on a line it gave back.
TEST(ChamberRun, AScanRefusedByItsListenerDoesNotGoOnPolling)
{
    ChamberBus bus({3, 5});
    ChamberSetup s = setupFor(bus, {}, 1s);
    s.scan = ChamberSetup::ScanRange{1, 6};
    ChamberRun run(*bus.engine, bus.clock, s);
    QObject::connect(&run, &ChamberRun::modulesKnown, &run, &ChamberRun::stop);
    run.start();
    runUntilFinished(bus, run, 10000);
    const int requests = bus.requests[3];
    bus.clock.advance(5000);
    EXPECT_EQ(run.phase(), ChamberRun::Phase::Finished);
    EXPECT_EQ(run.cycles(), 0);
    EXPECT_EQ(bus.requests[3], requests);
}

} // namespace
