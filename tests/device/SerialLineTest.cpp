// SerialLine on a pseudo-terminal against the real simulator, on Qt's timers: bounded waits only.
#include "device/SerialLine.h"
#include "base/QtClock.h"
#include "device/DeviceClient.h"
#include "device/TransactionEngine.h"
#include "tests/support/SimProcess.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using K = Outcome::Kind;

// The COM name means something only to a ComPortMap built on the same simulator's override
// directory, so a line opened with these settings needs that map. The rate must equal the one the
// simulator was started with; 9600 goes with a start that names no rate.
PortSettings com(const SimProcess& sim, int baud = 9600)
{
    PortSettings s;
    s.port = QStringLiteral("COM%1").arg(sim.comNumber());
    s.baud = baud;
    return s;
}

TEST(SerialLineOnSim, ReadsCh1)
{
    SimProcess sim;
    // Without drift the reading stays put, which is what lets the test compare it with exactly
    // 25.3. The assertion stops the test here, because nothing below can work without a running
    // simulator.
    ASSERT_TRUE(sim.start({"--no-drift"})) << qPrintable(sim.errorString());
    SerialLine line{ComPortMap(sim.overrideDir())};
    ASSERT_EQ(line.open(com(sim)).kind, K::Ok);
    QtClock clock;
    TransactionEngine engine(line, clock);
    EngineOptions options;
    options.timeout =
        std::chrono::milliseconds(1000); // a loaded machine may be slow to schedule the simulator
    engine.setOptions(options);
    DeviceClient client(engine, 1);
    QElapsedTimer elapsed;
    elapsed.start();
    const ReadResult r = client.readBlocking({Param::Ch1});
    const qint64 ms = elapsed.elapsed();
    ASSERT_TRUE(r.outcome.ok()) << qPrintable(describe(r.outcome));
    EXPECT_DOUBLE_EQ(r.readings.value(0).value, 25.3);
    // For the record, not a check: the wire time of 8 + 7 bytes at 9600 bit/s is 15.6 ms.
    std::cout << "read ch1 at 9600: " << ms << " ms\n";
}

TEST(SerialLineOnSim, WritesAndReadsBackAtAnotherRate)
{
    SimProcess sim;
    // Rate and station are set on both sides: 19200 again in the port settings and 5 again in the
    // client. If either differed, the requests would go unanswered and end at the timeout.
    ASSERT_TRUE(sim.start({"--no-drift", "--baud", "19200", "--address", "5"}))
        << qPrintable(sim.errorString());
    SerialLine line{ComPortMap(sim.overrideDir())};
    ASSERT_EQ(line.open(com(sim, 19200)).kind, K::Ok);
    QtClock clock;
    TransactionEngine engine(line, clock);
    EngineOptions options;
    options.timeout = std::chrono::milliseconds(1000);
    engine.setOptions(options);
    DeviceClient client(engine, 5);
    // The last argument asks for the value to be read again after the write, which fills readBack.
    // It is asserted before it is dereferenced, and the negative value also tests the sign on the
    // way out and back.
    const WriteResult w = client.writeBlocking(Param::Offset2, -2.5, true);
    ASSERT_TRUE(w.outcome.ok()) << qPrintable(describe(w.outcome));
    ASSERT_TRUE(w.readBack);
    EXPECT_DOUBLE_EQ(w.readBack->value, -2.5);
    const WriteManyResult many = client.writeManyBlocking({{Param::B1, 3900}, {Param::B2, 4000}});
    ASSERT_TRUE(many.outcome.ok()) << qPrintable(describe(many.outcome));
    // A separate read shows that the module holds both values, not just that the writes were
    // acknowledged.
    const ReadResult r = client.readBlocking({Param::B1, Param::B2});
    ASSERT_TRUE(r.outcome.ok()) << qPrintable(describe(r.outcome));
    EXPECT_DOUBLE_EQ(r.find(Param::B1)->value, 3900);
    EXPECT_DOUBLE_EQ(r.find(Param::B2)->value, 4000);
}

TEST(SerialLineOnSim, NamesOpenFailures)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--no-drift"})) << qPrintable(sim.errorString());
    SerialLine first{ComPortMap(sim.overrideDir())};
    ASSERT_EQ(first.open(com(sim)).kind, K::Ok);
    // The first line stays open to the end of the test, so this one meets a port that is in use.
    SerialLine second{ComPortMap(sim.overrideDir())};
    EXPECT_EQ(second.open(com(sim)).kind, K::PortBusy);
    PortSettings missing = com(sim);
    missing.port = QStringLiteral("COM%1").arg(sim.comNumber() + 1);
    EXPECT_EQ(second.open(missing).kind, K::PortMissing);
    // A device path in place of a COM name must give the same outcome as a number with no port
    // behind it.
    missing.port = sim.overrideDir() + QStringLiteral("/no-such-device");
    EXPECT_EQ(second.open(missing).kind, K::PortMissing);
}

TEST(SerialLineOnSim, SimulatorGoneIsALostPort)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--no-drift"})) << qPrintable(sim.errorString());
    SerialLine line{ComPortMap(sim.overrideDir())};
    ASSERT_EQ(line.open(com(sim)).kind, K::Ok);
    // The spy has to be connected before the simulator stops, or a signal sent meanwhile would be
    // missed and the wait would run out.
    QSignalSpy lost(&line, &Line::lost);
    ASSERT_TRUE(sim.stop());
    EXPECT_TRUE(lost.wait(3000));
    // A write after the loss still names the loss as its reason, so a caller that missed the
    // signal learns of it here.
    EXPECT_EQ(line.write(QByteArray("x")).kind, K::PortLost);
}

} // namespace
