/*
 * Runs port and rate sweeps on virtual time against a fake serial driver, and checks what the
 * detector announces, when, and how it leaves port and timer. The fixture ties an event log to the
 * detector; a test prepares the rig, starts the sweep, moves the clock until the log has its end
 * and then reads the log. Its entries are short strings: S with port and rate opens a try, E with
 * an added ok or - closes it, R carries a reply, F a failure and A ends the sweep. The
 * parameterized fixtures rerun this path with other rates, refusals, leftover bytes or failures.
 */
#include "tests/detect/SweepRig.h"

#include <gtest/gtest.h>

namespace {

// The longest sweep here, sixteen silent ports, ends at 119660 ms, so a run that reaches this
// limit has failed to end.
constexpr qint64 kSweepLimitMs = 200000;

class cAutoCommTest : public ::testing::Test {
protected:
    // The log is connected before any test body runs, so even an event raised inside
    // StartAutoDetect is recorded.
    cAutoCommTest() { log.watch(ac, rig.clock); }

    void startSweep(const QByteArray& sendBuff = probe())
    {
        ac.InitComm(rig.comm.get(), rig.timer1.get(), sendBuff);
        ac.StartAutoDetect();
    }
    // Returns false when the limit passes without an end entry; callers assert on it, because the
    // log checks after it assume a finished sweep.
    bool runToEnd()
    {
        return rig.clock.advanceUntil([this] { return log.ended(); }, kSweepLimitMs, 5);
    }

    // The order matters: the detector is built on the rig's clock, and as members die in reverse
    // order it is gone before the rig.
    SweepRig rig;
    cAutoComm ac{rig.clock};
    EventLog log;
};

TEST_F(cAutoCommTest, BaudListHoldsTheElevenRatesInAscendingOrder)
{
    QVector<qint32> expected;
    // The expected list comes from the same table that the timing tests walk, so a rate added to
    // only one side fails here first.
    for (const RateWait& r : sweepRates())
        expected.append(r.baud);
    EXPECT_EQ(ac.BaudList(), expected);
}

struct WaitCase {
    const char* name;
    int bytes;
    qint32 baud;
    qint32 probeTime;
};
// GoogleTest finds this overload through the parameter's namespace and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const WaitCase& c, std::ostream* os)
{
    *os << c.name;
}

class TryWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(TryWaitTest, CoversTheProbeTimeAndTheAnnouncement)
{
    const WaitCase& c = GetParam();
    EXPECT_EQ(cAutoComm::ProbeTime(c.bytes, c.baud), c.probeTime);
    // The wait is the probe time plus a fixed extra of 450 ms: 8 bytes at 300 baud give 1200 + 450
    // = 1650.
    EXPECT_EQ(cAutoComm::TryWait(c.bytes, c.baud), c.probeTime + kTryExtraMs);
}

// The expected times fit bytes x 45000 / baud with a floor of 100 ms: 8 bytes at 2400 give 150, at
// 4800 they give 75 and are raised to 100. The two 3-byte cases pin rounding of exact halves to
// the even number: 562.5 becomes 562 and 1687.5 becomes 1688.
INSTANTIATE_TEST_SUITE_P(Rates, TryWaitTest,
                         ::testing::Values(WaitCase{"probe_at_300", 8, 300, 1200},
                                           WaitCase{"probe_at_600", 8, 600, 600},
                                           WaitCase{"probe_at_1200", 8, 1200, 300},
                                           WaitCase{"probe_at_2400", 8, 2400, 150},
                                           WaitCase{"probe_at_4800_raised_from_75", 8, 4800, 100},
                                           WaitCase{"probe_at_115200_raised_from_9", 8, 115200, 100},
                                           WaitCase{"half_rounds_down_to_even_562", 3, 240, 562},
                                           WaitCase{"half_rounds_up_to_even_1688", 3, 80, 1688}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(cAutoCommTest, InitCommClosesThePortAndParksTheTimer)
{
    rig.addPorts({1});
    ASSERT_EQ(rig.comm->OpenComm(1, 9600, 0, 0), cComm::Opened);
    // The port is open and the timer runs at an interval other than 300, so each check below can
    // only pass if InitComm itself changed the state.
    rig.timer1->setInterval(50);
    rig.timer1->setEnabled(true);

    ac.InitComm(rig.comm.get(), rig.timer1.get(), probe());

    EXPECT_FALSE(rig.comm->PortOpen());
    EXPECT_FALSE(rig.sio.isOpen(1));
    EXPECT_FALSE(rig.timer1->isEnabled());
    EXPECT_EQ(rig.timer1->interval(), 300);
    EXPECT_EQ(ac.DetectState(), cAutoComm::Idle);
    EXPECT_EQ(ac.ComPort(), 0);
    // -1 marks that no rate is current; Baudrate has to turn it into 0 and not use it as an index.
    EXPECT_EQ(ac.BaudIndex(), -1);
    EXPECT_EQ(ac.Baudrate(), 0) << "no rate while no try is current";
}

TEST_F(cAutoCommTest, FirstTryStartsOneFullIntervalAfterStart)
{
    rig.addPorts({1});
    startSweep();
    // Stopping at 299 and then adding 1 pins the exact tick: a start that is early or late by a
    // millisecond fails.
    rig.clock.advance(299);
    EXPECT_TRUE(log.texts.isEmpty());
    rig.clock.advance(1);
    ASSERT_FALSE(log.texts.isEmpty());
    EXPECT_EQ(log.texts.first(), "S 1 300");
    EXPECT_EQ(log.times.front(), 300);
}

TEST_F(cAutoCommTest, NoModuleTriesEveryRateOfOpenablePortsAndOneOfTheOthers)
{
    rig.addPorts({1, 2});
    startSweep();
    ASSERT_TRUE(runToEnd());

    QStringList expected = silentPort(1, true) + silentPort(2, true);
    // Ports 3 to 16 do not exist in the rig, and each is given up after its try at 300.
    for (int port = 3; port <= 16; ++port)
        expected += silentPort(port, false);
    expected << "A";
    EXPECT_EQ(log.texts, expected);

    // 17 is one past the last port, the value left behind when a sweep runs out without a stop at
    // a reply.
    EXPECT_EQ(ac.ComPort(), 17);
    EXPECT_EQ(ac.BaudIndex(), -1);
    EXPECT_EQ(ac.Baudrate(), 0);
    EXPECT_FALSE(rig.timer1->isEnabled());
    // The last interval set was the 10 ms gap between tries. A sweep that stops at a module leaves
    // the 300 ms reply delay instead, so the interval tells the two endings apart.
    EXPECT_EQ(rig.timer1->interval(), 10);
    EXPECT_FALSE(rig.sio.isOpen(1));
    EXPECT_FALSE(rig.sio.isOpen(2));
    // Every rate but 56000 sends the probe.
    EXPECT_EQ(rig.sio.written(1), probe().repeated(10));
    EXPECT_EQ(rig.sio.written(2), probe().repeated(10));
}

TEST_F(cAutoCommTest, EachTryWaitsItsOwnWaitAndRefusedRatesCostNoTime)
{
    rig.addPorts({1});
    startSweep();
    ASSERT_TRUE(runToEnd());

    for (const RateWait& r : sweepRates()) {
        const qint64 started = log.timeOf(QStringLiteral("S 1 %1").arg(r.baud));
        const qint64 ended = log.timeOf(QStringLiteral("E 1 %1 -").arg(r.baud));
        // A probe time of 0 marks the refused rate, 56000: its try opens and closes on the same
        // tick. The others wait in full, for example 1200 + 450 = 1650 ms at 300 baud.
        const int wait = r.probeTimeMs == 0 ? 0 : r.probeTimeMs + kTryExtraMs;
        ASSERT_GE(started, 0) << r.baud;
        EXPECT_EQ(ended - started, wait) << r.baud;
    }
    // Ten milliseconds from the end of one try to the start of the next.
    EXPECT_EQ(log.timeOf("S 1 600") - log.timeOf("E 1 300 -"), 10);
    // The step to the next port costs the same gap as the step to the next rate.
    EXPECT_EQ(log.timeOf("S 2 300") - log.timeOf("E 1 115200 -"), 10);
}

TEST_F(cAutoCommTest, SweepOfSixteenSilentPortsTakesTheSumOfItsTries)
{
    for (int port = 1; port <= 16; ++port)
        rig.sio.addPort(port);
    startSweep();
    ASSERT_TRUE(runToEnd());

    // 300 + 16 x 7460 = 119660 ms, against 44140 ms when the tries waited only the probe time
    // and every port stopped at 56000.
    qint64 perPort = 0;
    // The ten probing rates add up to 2850 ms of probe time and 4500 ms of extra, and all eleven
    // tries add a 10 ms gap: 2850 + 4500 + 110 = 7460. The gap after the very last try counts too,
    // as the end entry comes 10 ms after it.
    for (const RateWait& r : sweepRates())
        perPort += (r.probeTimeMs == 0 ? 0 : r.probeTimeMs + kTryExtraMs) + 10;
    const qint64 expected = 300 + 16 * perPort;
    EXPECT_EQ(log.texts.back(), "A");
    EXPECT_EQ(log.times.back(), expected);
}

struct RefusalCase {
    const char* name;
    // Applied to the fake driver after the ports are added and before the sweep starts.
    std::function<void(FakeSio&)> refuse;
};
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// The base fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedPortTest : public cAutoCommTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedPortTest, CostsOneTryAt300WithoutWaiting)
{
    // Port 2 is the refused one; port 3 is there to show that the sweep moves on to the next port
    // and not to the next rate.
    rig.addPorts({1, 2, 3});
    GetParam().refuse(rig.sio);
    startSweep();
    ASSERT_TRUE(runToEnd());

    const qsizetype i = log.texts.indexOf("S 2 300");
    ASSERT_GE(i, 0);
    EXPECT_EQ(log.texts.mid(i, 3), (QStringList{"S 2 300", "E 2 300 -", "S 3 300"}));
    // Start and end share one tick, so a refusal costs no wait, only the usual 10 ms gap before
    // port 3.
    EXPECT_EQ(log.times[size_t(i + 1)], log.times[size_t(i)]);
    EXPECT_EQ(log.times[size_t(i + 2)], log.times[size_t(i)] + 10);
    EXPECT_EQ(rig.sio.countOf("sio_write", 2), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedPortTest,
    ::testing::Values(RefusalCase{"busy", [](FakeSio& s) { s.refuseOpen(2, SIO_BUSY); }},
                      RefusalCase{"no_permission", [](FakeSio& s) { s.refuseOpen(2, SIO_PERMISSION); }},
                      RefusalCase{"line_settings_refused",
                                  [](FakeSio& s) { s.failCall("sio_ioctl", 2, SIO_BADPARM); }}),
    [](const auto& info) { return std::string(info.param.name); });

class FoundAtRateTest : public cAutoCommTest, public ::testing::WithParamInterface<qint32> {};

TEST_P(FoundAtRateTest, ReportsTheModuleWithItsOwnPortAndRate)
{
    const qint32 baud = GetParam();
    // Ports 1 and 2 are silent and come first. Port 4 can be opened, so the absence of an open on
    // it proves that the sweep stopped, not that the port was missing.
    rig.addPorts({1, 2, 3, 4});
    FakeModule module;
    module.port = 3;
    module.baud = baud;
    module.attach(rig);
    startSweep();
    ASSERT_TRUE(runToEnd());

    // The reply is announced inside its try, between start and end, and the end of the sweep
    // follows directly.
    const QStringList tail = {QStringLiteral("S 3 %1").arg(baud), "R " + GetHEXString(moduleReply()),
                              QStringLiteral("E 3 %1 ok").arg(baud), "A"};
    ASSERT_GE(log.texts.size(), tail.size());
    EXPECT_EQ(log.texts.mid(log.texts.size() - tail.size()), tail);
    EXPECT_EQ(log.texts.filter("ok").size(), 1);
    EXPECT_EQ(log.texts.filter("R ").size(), 1);
    EXPECT_EQ(ac.ComPort(), 3);
    EXPECT_EQ(ac.Baudrate(), baud);
    EXPECT_FALSE(rig.comm->PortOpen());
    EXPECT_FALSE(rig.sio.isOpen(3));
    EXPECT_FALSE(rig.timer1->isEnabled());
    // The reply delay was the last interval armed, and no gap to another try followed it.
    EXPECT_EQ(rig.timer1->interval(), 300);
    EXPECT_EQ(rig.sio.countOf("sio_open", 4), 0) << "the sweep stops at the first reply";
}

// 56000 is left out because no probe is sent at that rate, so a module there could not be found.
INSTANTIATE_TEST_SUITE_P(EveryRate, FoundAtRateTest,
                         ::testing::Values(300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200));

// A module that starts its reply up to 250 ms after the probe's end is still found at its own rate.
class SlowModuleTest : public cAutoCommTest, public ::testing::WithParamInterface<qint32> {};

TEST_P(SlowModuleTest, IsFoundAtItsOwnRate)
{
    const qint32 baud = GetParam();
    rig.addPorts({3});
    FakeModule module;
    module.port = 3;
    module.baud = baud;
    // Uses the whole allowance, the slowest turnaround that must still fit in the wait of each
    // rate.
    module.turnaroundMs = cAutoComm::kTurnaroundAllowance;
    module.attach(rig);
    startSweep();
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(log.texts.contains(QStringLiteral("E 3 %1 ok").arg(baud)))
        << log.texts.join(' ').toStdString();
    // Exactly one hit rules out a late reply being credited to a neighbouring rate as well.
    EXPECT_EQ(log.texts.filter("ok").size(), 1);
    EXPECT_EQ(ac.Baudrate(), baud);
}

INSTANTIATE_TEST_SUITE_P(EveryRate, SlowModuleTest,
                         ::testing::Values(300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200));

TEST_F(cAutoCommTest, ContinueAfterAReplyGoesOnWithTheNextRates)
{
    rig.addPorts({3});
    FakeModule module;
    module.port = 3;
    module.baud = 38400;
    module.attach(rig);
    // The log's answer to a found module decides whether the sweep goes on; with true it resumes
    // at the rate after the hit.
    log.answerContinue = true;
    startSweep();
    ASSERT_TRUE(runToEnd());

    const qsizetype i = log.texts.indexOf("E 3 38400 ok");
    ASSERT_GE(i, 0);
    // After 38400 come the refused 56000, then 57600 and 115200, where the module stays silent.
    // Port 4 cannot be opened and gets its single try.
    EXPECT_EQ(log.texts.mid(i + 1, 6), (QStringList{"S 3 56000", "E 3 56000 -", "S 3 57600", "E 3 57600 -",
                                                    "S 3 115200", "E 3 115200 -"}));
    EXPECT_EQ(log.texts.filter("R ").size(), 1);
    EXPECT_EQ(log.texts.mid(i + 7, 2), (QStringList{"S 4 300", "E 4 300 -"}));
    EXPECT_EQ(log.texts.back(), "A");
    // With a continue answer the sweep runs off the end, so port and interval match those of a
    // sweep that found nothing.
    EXPECT_EQ(ac.ComPort(), 17);
    EXPECT_EQ(rig.timer1->interval(), 10);
}

TEST_F(cAutoCommTest, NoiseAtTheWrongRatesIsNotAReply)
{
    rig.addPorts({3});
    FakeModule module;
    module.port = 3;
    module.baud = 9600;
    module.noise = QByteArray::fromHex("ff00f00f80fe");
    // The test rests on this: noise that happened to pass the CRC check would rightly count as a
    // frame.
    ASSERT_FALSE(CheckCRC(module.noise, int(module.noise.size())));
    module.attach(rig);
    startSweep();
    ASSERT_TRUE(runToEnd());

    QStringList expected;
    // The five rates below the module's own must close with - and without an R entry, although
    // bytes came in during those tries.
    for (qint32 baud : {300, 600, 1200, 2400, 4800})
        expected << QStringLiteral("S 3 %1").arg(baud) << QStringLiteral("E 3 %1 -").arg(baud);
    expected << "S 3 9600"
             << "R " + GetHEXString(moduleReply()) << "E 3 9600 ok"
             << "A";
    EXPECT_EQ(log.texts.mid(log.texts.indexOf("S 3 300")), expected);
    EXPECT_EQ(ac.Baudrate(), 9600);
}

TEST_F(cAutoCommTest, NoisyTryEndsWhenItsNoiseIsAnnouncedNotAfterItsWait)
{
    rig.addPorts({3});
    FakeModule module;
    module.port = 3;
    // The module listens at 600, so the 300 try before it receives nothing but noise. The hit at
    // 600 shows that cutting the noisy try short does not harm the one after it.
    module.baud = 600;
    module.noise = QByteArray::fromHex("aa55");
    module.attach(rig);
    startSweep();
    ASSERT_TRUE(runToEnd());

    // Noise at 20 ms is taken by the poll at 50 and announced at 200; the reply delay of 300 ms
    // follows, well inside the 1650 ms wait of the try.
    EXPECT_EQ(log.timeOf("E 3 300 -") - log.timeOf("S 3 300"), 500);
    EXPECT_TRUE(log.texts.contains("E 3 600 ok"));
}

struct LeftoverCase {
    const char* name;
    std::function<void(SweepRig&, FakeModule&)> arrange;
};
void PrintTo(const LeftoverCase& c, std::ostream* os)
{
    *os << c.name;
}

class LeftoverBytesTest : public cAutoCommTest, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverBytesTest, AreNotJoinedToTheReply)
{
    rig.addPorts({1, 3});
    FakeModule module;
    module.port = 3;
    module.baud = 9600;
    // Runs before attach, so the noise settings a case makes are in the module when it joins the
    // rig.
    GetParam().arrange(rig, module);
    module.attach(rig);
    startSweep();
    ASSERT_TRUE(runToEnd());

    EXPECT_EQ(log.texts.filter("R "), QStringList{"R " + GetHEXString(moduleReply())});
    // The leftover frame has the same bytes as the genuine reply, so the R text alone could not
    // tell them apart; port and rate in this entry can.
    EXPECT_TRUE(log.texts.contains("E 3 9600 ok"));
    EXPECT_EQ(ac.Baudrate(), 9600);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, LeftoverBytesTest,
    ::testing::Values(
        // A frame the window never took (PendingCmd -1) lies in the port object when the sweep starts.
        LeftoverCase{"frame_left_before_the_sweep",
                     [](SweepRig& rig, FakeModule&) {
                         // A failing ASSERT returns from the enclosing function, which is this
                         // lambda; the test body then continues, already marked as failed.
                         ASSERT_EQ(rig.comm->OpenComm(1, 9600, 0, 0), cComm::Opened);
                         rig.sio.deliver(1, rig.clock.now() + 10, moduleReply());
                         rig.clock.advance(300);
                         ASSERT_GT(rig.comm->DataLen(), 0);
                         rig.comm->CloseComm();
                     }},
        // Noise that comes in late in the 4800 try is taken by a poll but not announced before that
        // try's wait runs out.
        LeftoverCase{"noise_late_in_the_try_before",
                     [](SweepRig&, FakeModule& m) {
                         m.noise = QByteArray::fromHex("ff00f0");
                         m.noiseDelayMs = 250;
                         // 4800 is the rate tried just before the module's 9600, so bytes held
                         // over from it would end up in front of the real reply.
                         m.noiseBaud = 4800;
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    // Runs before the sweep starts; may lend other objects or arrange for one to disappear.
    std::function<void(cAutoCommTest&)> arrange;
    cAutoComm::Failure failure;
    qint64 at; // virtual time at which the sweep stops
};
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// The case lambdas are not members, so they reach the protected detector and rig through these
// public accessors. FailureCase is declared before this class, which is why its lambdas take the
// base fixture and cast down. The cast is valid because only this suite runs them.
class SweepFailureTest : public cAutoCommTest, public ::testing::WithParamInterface<FailureCase> {
public:
    cAutoComm& detector() { return ac; }
    SweepRig& sweepRig() { return rig; }
    QByteArray sendBuff = probe();
    cComm* lentComm = nullptr;
    Timer* lentTimer = nullptr;
};

TEST_P(SweepFailureTest, EndsTheSweepWithFailedThenAllOK)
{
    rig.addPorts({1, 2});
    // The lent pointers are filled in first so that a case can null them, and InitComm reads them
    // only after the case has run.
    lentComm = rig.comm.get();
    lentTimer = rig.timer1.get();
    GetParam().arrange(*this);
    ac.InitComm(lentComm, lentTimer, sendBuff);
    ac.StartAutoDetect();
    // Runs the full limit instead of stopping at the end entry, so a second end or a sweep that
    // carries on would be caught.
    rig.clock.advance(kSweepLimitMs);

    ASSERT_EQ(log.count("A"), 1);
    // Guards the index size - 2 used below.
    ASSERT_GE(log.texts.size(), 2);
    EXPECT_EQ(log.texts.back(), "A");
    EXPECT_EQ(log.texts[log.texts.size() - 2], QStringLiteral("F %1").arg(int(GetParam().failure)));
    EXPECT_EQ(log.times.back(), GetParam().at);
    EXPECT_EQ(ac.LastFailure(), GetParam().failure);
    EXPECT_FALSE(cAutoComm::describe(GetParam().failure).isEmpty());
    EXPECT_EQ(ac.DetectState(), cAutoComm::Idle);
    EXPECT_FALSE(rig.sio.isOpen(1));
    EXPECT_FALSE(rig.sio.isOpen(2));
    // One case destroys the timer, and then there is nothing left to ask.
    if (rig.timer1) {
        EXPECT_FALSE(rig.timer1->isEnabled());
    }
}

// Without a timer the failure comes at once, at 0. A missing port object or an empty probe is
// noticed when the first try is due, at 300. The last two cases strike in the second try, at 300 +
// 1200 + 450 + 10 = 1960 ms, and end the sweep on that same tick.
INSTANTIATE_TEST_SUITE_P(
    Failures, SweepFailureTest,
    ::testing::Values(
        FailureCase{"no_timer_lent",
                    [](cAutoCommTest& t) { static_cast<SweepFailureTest&>(t).lentTimer = nullptr; },
                    cAutoComm::Failure::NoTimer, 0},
        FailureCase{"no_port_object_lent",
                    [](cAutoCommTest& t) { static_cast<SweepFailureTest&>(t).lentComm = nullptr; },
                    cAutoComm::Failure::NoPortObject, 300},
        FailureCase{"empty_probe",
                    [](cAutoCommTest& t) { static_cast<SweepFailureTest&>(t).sendBuff.clear(); },
                    cAutoComm::Failure::EmptyProbe, 300},
        FailureCase{"port_object_gone_during_a_try",
                    [](cAutoCommTest& t) {
                        auto& f = static_cast<SweepFailureTest&>(t);
                        // Destroys the port object from inside the start signal, so the detector
                        // has to notice the loss on returning from its own emit. The log was
                        // connected earlier and has already recorded the start.
                        QObject::connect(&f.detector(), &cAutoComm::StartDetect, &f.detector(),
                                         [&f](qint32, qint32 baud) {
                                             if (baud == 600)
                                                 f.sweepRig().comm.reset();
                                         });
                    },
                    cAutoComm::Failure::NoPortObject, 300 + 1200 + kTryExtraMs + 10},
        FailureCase{"timer_gone_during_the_window_events_after_the_probe",
                    [](cAutoCommTest& t) {
                        auto& f = static_cast<SweepFailureTest&>(t);
                        f.sweepRig().clock.onProcessEvents = [&f] {
                            // The second write is the probe at 600 on port 1, so the timer
                            // vanishes after that probe went out and before its wait is armed.
                            if (f.sweepRig().sio.countOf("sio_write") == 2)
                                f.sweepRig().timer1.reset();
                        };
                    },
                    cAutoComm::Failure::NoTimer, 300 + 1200 + kTryExtraMs + 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(cAutoCommTest, AFrameCompletingWhileWaitingTakesTheReplyDelay)
{
    rig.addPorts({1});
    startSweep();
    rig.clock.advance(300);
    ASSERT_EQ(ac.DetectState(), cAutoComm::Waiting);
    // The first try would otherwise wait 1650 ms. A completed frame moves the state on and rearms
    // the timer with the 300 ms reply delay.
    emit rig.comm->OnComm();
    EXPECT_EQ(ac.DetectState(), cAutoComm::ReplyComplete);
    EXPECT_TRUE(rig.timer1->isEnabled());
    EXPECT_EQ(rig.timer1->interval(), 300);
}

TEST_F(cAutoCommTest, SecondInitCommDropsTheFirstPortObjectAndTimer)
{
    cComm other(rig.clock);
    std::unique_ptr<Timer> otherTimer = rig.clock.createTimer();
    ac.InitComm(rig.comm.get(), rig.timer1.get(), probe());
    ac.InitComm(&other, otherTimer.get(), probe());

    // A signal from the replaced object must change nothing, while the same signal from the new
    // one advances the state and starts the new timer.
    emit rig.comm->OnComm();
    EXPECT_EQ(ac.DetectState(), cAutoComm::Idle);
    EXPECT_FALSE(rig.timer1->isEnabled());
    emit other.OnComm();
    EXPECT_EQ(ac.DetectState(), cAutoComm::ReplyComplete);
    EXPECT_TRUE(otherTimer->isEnabled());
}

TEST(cAutoCommCodec, OffersTheFrameCodec)
{
    VirtualClock clock;
    cAutoComm ac(clock);
    const QByteArray bytes = ac.GetByteArrForHexString(" 00 03 00 00 00 05 ", " ");
    EXPECT_EQ(bytes, QByteArray::fromHex("000300000005"));
    // Two zero bytes make room for the CRC, which GetCRC writes through the references to
    // positions 6 and 7; the 6 limits the sum to the bytes before them.
    QByteArray frame = bytes + QByteArray(2, '\0');
    ac.GetCRC(frame, 6, frame[6], frame[7]);
    EXPECT_EQ(frame, QByteArray::fromHex("0003000000058418"));
    EXPECT_TRUE(ac.CheckCRC(frame, 8));
    frame[2] = char(0x01);
    EXPECT_FALSE(ac.CheckCRC(frame, 8));
    // A length of 2 leaves no data in front of the CRC and is refused.
    EXPECT_FALSE(ac.CheckCRC(frame, 2));
    EXPECT_EQ(ac.GetHEXString(QByteArray::fromHex("010328")), "01 03 28");
    EXPECT_EQ(ac.GetHEXString(QByteArray()), "");
    // One bad token empties the whole result; the valid 01 before it is not returned.
    EXPECT_TRUE(ac.GetByteArrForHexString("01 zz", " ").isEmpty());
}

} // namespace
