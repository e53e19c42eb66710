// One channel through capture, compute and apply against the simulator's register model on the
// virtual clock: the happy path with a sensor whose B is 5 % off, and each way it is refused or fails.
#include "calibrate/CalibrationRun.h"

#include "calibrate/CalibrationMath.h"
#include "device/DeviceClient.h"
#include "device/TransactionEngine.h"
#include "tests/calibrate/CalibrationRig.h"

#include <QSignalSpy>

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr quint16 kRegB1 = 0x0258;
constexpr quint16 kRegOffset1 = 0x01F4;

class Run : public ::testing::Test {
protected:
    Run()
    {
        run.setPollInterval(200ms);
        run.setStability(5, 0.02, 30s);
        QObject::connect(&run, &CalibrationRun::applied,
                         [this](const CalibrationRun::ApplyReport& r) { report = r; });
    }

    // Polls until the window is stable (at most limitMs of virtual time).
    bool settle(qint64 limitMs = 10000)
    {
        return rig.clock.advanceUntil([this] { return run.live().stable; }, limitMs);
    }

    CalibrationPoint captureAt(double bath)
    {
        rig.module.setBath(0, bath); // channels count from 0 in the model
        // The window first fills with the new bath's readings, then settles.
        rig.clock.advance(1500);
        EXPECT_TRUE(settle()) << "not stable at " << bath;
        const auto p = run.capture(bath);
        EXPECT_TRUE(std::holds_alternative<CalibrationPoint>(p));
        return std::get<CalibrationPoint>(p);
    }

    bool applyAndWait(const ChannelSettings& s, std::optional<quint16> id, double check,
                      qint64 limitMs = 60000)
    {
        report.reset();
        run.apply(s, id, check);
        return rig.clock.advanceUntil([this] { return report.has_value(); }, limitMs);
    }

    CalibrationRig rig;
    TransactionEngine engine{rig.line, rig.clock};
    DeviceClient client{engine, 1};
    CalibrationRun run{client, rig.clock};
    std::optional<CalibrationRun::ApplyReport> report;
};

// Sensor R25 10000, B 4147.5: R(0 °C) = 10000 exp(4147.5 x 0.000306976) = 35722 ohms whole,
// R(50 °C) = 10000 exp(-4147.5 x 0.000259476) = 3409 ohms whole; with B 3950 the module reads them as
// 1/(1/298.15 + ln(3.5722)/3950) - 273.15 = -1.14 °C and 1/(1/298.15 + ln(0.3409)/3950) - 273.15 = 51.36 °C.
TEST_F(Run, CapturesComputesWritesAndReadsWithinHundredthsAfterwards)
{
    run.start();
    const CalibrationPoint p0 = captureAt(0.0);
    EXPECT_EQ(run.currentSettings(), (ChannelSettings{3950, 0}));
    EXPECT_NEAR(p0.ohms, 35722, 0.5);
    EXPECT_NEAR(*p0.moduleCelsius, -1.14, 0.01);
    EXPECT_EQ(p0.moduleId, CalibrationRig::kModuleId);
    const CalibrationPoint p50 = captureAt(50.0);
    EXPECT_NEAR(p50.ohms, 3409, 0.5);
    EXPECT_NEAR(*p50.moduleCelsius, 51.36, 0.01);

    const CalibrationMath::Outcome computed = CalibrationMath::compute(p0, p50);
    ASSERT_TRUE(computed.result) << qPrintable(describe(computed.refusal));
    EXPECT_NEAR(computed.result->settings.bValue, 4147.5, 1.0);
    EXPECT_EQ(computed.result->settings.offsetTenths, 0);

    ASSERT_TRUE(applyAndWait(computed.result->settings, p0.moduleId, 50.0));
    ASSERT_TRUE(report->ok()) << qPrintable(describe(report->outcome));
    EXPECT_EQ(report->before, (ChannelSettings{3950, 0}));
    EXPECT_EQ(report->after, computed.result->settings);
    EXPECT_EQ(rig.module.read(kRegB1), computed.result->settings.bValue);
    EXPECT_EQ(run.currentSettings(), computed.result->settings);
    ASSERT_TRUE(report->residualCelsius);
    EXPECT_LT(std::abs(*report->residualCelsius), 0.05);
    EXPECT_NEAR(*report->checkCelsius, 50.0, 0.05);

    // And at the other point, with the new settings.
    rig.module.setBath(0, 0.0);
    rig.clock.advance(1500);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(*run.live().celsius, 0.0, 0.05);
}

TEST_F(Run, AnotherModuleOnTheLineIsRefusedBeforeAnythingIsWritten)
{
    run.start();
    ASSERT_TRUE(settle());
    rig.module.setHardwareId(4242);
    ASSERT_TRUE(applyAndWait({4100, 3}, CalibrationRig::kModuleId, 0.0));
    EXPECT_EQ(report->refusal, CalibrationRefusal::ModuleChanged);
    EXPECT_FALSE(report->written);
    EXPECT_EQ(rig.writesSent(), 0);
    EXPECT_EQ(rig.module.read(kRegB1), 3950);
}

TEST_F(Run, AStuckBRegisterStopsBeforeTheOffset)
{
    run.start();
    ASSERT_TRUE(settle());
    rig.module.setStuck(kRegB1, true);
    ASSERT_TRUE(applyAndWait({4148, 5}, CalibrationRig::kModuleId, 0.0));
    EXPECT_EQ(report->outcome.kind, Outcome::Kind::ReadBackDiffers);
    EXPECT_FALSE(report->written);
    EXPECT_EQ(report->after.bValue, 3950);
    EXPECT_EQ(rig.writesSent(), 1);
    EXPECT_EQ(rig.module.read(kRegOffset1), 0);
}

TEST_F(Run, ASilentModuleIsReportedAndNothingWritten)
{
    run.start();
    ASSERT_TRUE(settle());
    rig.line.responder = [](const QByteArray&) { return FakeLine::Script{}; };
    ASSERT_TRUE(applyAndWait({4148, 0}, CalibrationRig::kModuleId, 0.0));
    EXPECT_EQ(report->outcome.kind, Outcome::Kind::NoReply);
    EXPECT_EQ(rig.writesSent(), 0);
}

TEST_F(Run, NoisyReadingsTimeOutAndCannotBeCaptured)
{
    run.setStability(5, 0.02, 5s);
    rig.module.setNoise(0, 0.2);
    QSignalSpy timedOut(&run, &CalibrationRun::timedOut);
    run.start();
    rig.clock.advance(4000);
    EXPECT_EQ(timedOut.count(), 0);
    EXPECT_FALSE(run.live().stable);
    ASSERT_TRUE(run.live().stdDev);
    EXPECT_GT(*run.live().stdDev, 0.02);
    EXPECT_EQ(std::get<CalibrationRefusal>(run.capture(0.0)), CalibrationRefusal::NotStable);
    rig.clock.advance(1500);
    EXPECT_EQ(timedOut.count(), 1);
    // A threshold the user widens makes the same readings stable.
    run.setThreshold(2.0);
    rig.clock.advance(400);
    EXPECT_TRUE(run.live().stable);
}

// A settled window and then lost replies, as a pattern of polls: '.' answered, 'x' lost. One lost frame
// is read again at once and the window keeps its readings; two in a row empty it and are reported.
struct LossCase {
    const char* name;
    const char* polls;
    int misses;
    int reported;
    bool stableAfter;
};

void PrintTo(const LossCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.polls << ")";
}

class RunLosses : public Run, public ::testing::WithParamInterface<LossCase> {};

TEST_P(RunLosses, ASingleLostReplyIsReadAgain)
{
    const LossCase& c = GetParam();
    run.start();
    ASSERT_TRUE(settle());
    QSignalSpy failed(&run, &CalibrationRun::readFailed);
    auto answer = rig.line.responder;
    const QByteArray pattern(c.polls);
    // A poll reads the ID first, then the channel; a lost poll loses that first request.
    const quint16 idRegister = info(Param::Id).reg;
    qsizetype poll = 0;
    rig.line.responder = [&](const QByteArray& request) -> FakeLine::Script {
        const quint16 address = quint16(quint8(request[2]) << 8 | quint8(request[3]));
        if (address != idRegister)
            return answer(request);
        ++poll;
        const bool lost = poll <= pattern.size() && pattern[poll - 1] == 'x';
        return lost ? FakeLine::Script{} : answer(request);
    };
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return poll >= pattern.size(); }, 30000)) << c.name;
    rig.clock.advance(100); // the last poll's other requests
    rig.line.responder = answer;
    EXPECT_EQ(run.live().misses, c.misses) << c.name;
    EXPECT_EQ(failed.count(), c.reported) << c.name;
    EXPECT_EQ(run.live().stable, c.stableAfter) << c.name;
    if (c.stableAfter) {
        EXPECT_TRUE(std::holds_alternative<CalibrationPoint>(run.capture(0.0))) << c.name;
    }
}

// The window holds 5 readings: after two misses in a row it needs 5 answered polls to be full again.
INSTANTIATE_TEST_SUITE_P(Polls, RunLosses,
                         ::testing::Values(LossCase{"one lost", "x.", 1, 0, true},
                                           LossCase{"lost now and then", ".x..x..x.", 3, 0, true},
                                           LossCase{"two in a row", "xx.", 2, 1, false},
                                           LossCase{"two in a row, then settled again", "xx.....", 2, 1,
                                                    true},
                                           LossCase{"silent for four", "xxxx.", 4, 3, false}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

TEST_F(Run, SensorFaultShowsAndRefusesTheCapture)
{
    run.start();
    ASSERT_TRUE(settle());
    rig.module.setSensorFault(0, true);
    rig.clock.advance(400);
    EXPECT_TRUE(run.live().fault);
    EXPECT_FALSE(run.live().stable);
    EXPECT_EQ(std::get<CalibrationRefusal>(run.capture(0.0)), CalibrationRefusal::SensorFault);
}

TEST_F(Run, WrittenButNotSettlingAgainIsReportedAsNotStable)
{
    run.setStability(5, 0.02, 3s);
    run.start();
    ASSERT_TRUE(settle());
    rig.module.setNoise(0, 0.2);
    ASSERT_TRUE(applyAndWait({4148, 0}, CalibrationRig::kModuleId, 0.0));
    EXPECT_TRUE(report->written);
    EXPECT_EQ(report->refusal, CalibrationRefusal::NotStable);
    EXPECT_FALSE(report->residualCelsius);
    EXPECT_EQ(rig.module.read(kRegB1), 4148);
}

TEST_F(Run, SecondChannelUsesItsOwnRegisters)
{
    run.setChannel(2);
    run.start();
    ASSERT_TRUE(settle());
    EXPECT_NEAR(*run.live().celsius, 24.6, 0.02);
    ASSERT_TRUE(applyAndWait({3900, -2}, CalibrationRig::kModuleId, 24.6));
    ASSERT_TRUE(report->written);
    EXPECT_EQ(rig.module.read(0x0259), 3900);
    EXPECT_EQ(rig.module.read(0x01F5), quint16(qint16(-2)));
    EXPECT_EQ(rig.module.read(kRegB1), 3950);
}

} // namespace
