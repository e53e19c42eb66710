// PosixSerialLine on a pseudo-terminal against the real simulator, on Qt's timers: bounded waits only.
// The simulator answers only while the terminal carries its own rate, parity and stop bits, so a
// reply proves the settings reached the line.
#include "device/PosixSerialLine.h"
#include "base/QtClock.h"
#include "device/DeviceClient.h"
#include "device/SerialLine.h"
#include "device/TransactionEngine.h"
#include "tests/support/SimProcess.h"

#include <QSerialPort>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using K = Outcome::Kind;
using namespace std::chrono_literals;

PortSettings com(const SimProcess& sim, int baud = 9600,
                 PortSettings::Parity parity = PortSettings::Parity::None)
{
    PortSettings s;
    s.port = QStringLiteral("COM%1").arg(sim.comNumber());
    s.baud = baud;
    s.parity = parity;
    return s;
}

struct Rig {
    explicit Rig(const SimProcess& sim) : line(ComPortMap(sim.overrideDir())), engine(line, clock)
    {
        EngineOptions options;
        options.timeout = 1000ms; // a loaded machine may be slow to schedule the simulator
        engine.setOptions(options);
    }
    PosixSerialLine line;
    QtClock clock;
    TransactionEngine engine;
};

TEST(PosixSerialLineOnSim, ReadsAtAClassicRate)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--no-drift"})) << qPrintable(sim.errorString());
    Rig rig(sim);
    ASSERT_EQ(rig.line.open(com(sim)).kind, K::Ok);
    DeviceClient client(rig.engine, 1);
    const ReadResult r = client.readBlocking({Param::Ch1, Param::Ch2});
    ASSERT_TRUE(r.outcome.ok()) << qPrintable(describe(r.outcome));
    EXPECT_DOUBLE_EQ(r.find(Param::Ch1)->value, 25.3);
    EXPECT_DOUBLE_EQ(r.find(Param::Ch2)->value, 24.6);
}

// 56000 bit/s has no classic rate code; with even parity, and moved there on the open port.
TEST(PosixSerialLineOnSim, WritesAndReadsBackAtARateOutsideTheClassicCodes)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--no-drift", "--baud", "56000", "--parity", "even", "--address", "5"}))
        << qPrintable(sim.errorString());
    Rig rig(sim);
    ASSERT_EQ(rig.line.open(com(sim, 9600)).kind, K::Ok);
    DeviceClient client(rig.engine, 5);
    EngineOptions quick = rig.engine.options();
    quick.timeout = 200ms;
    rig.engine.setOptions(quick);
    EXPECT_EQ(client.readBlocking({Param::Ch1}).outcome.kind, K::NoReply) << "9600 8N1 is not its line";
    ASSERT_EQ(rig.line.open(com(sim, 56000, PortSettings::Parity::Even)).kind, K::Ok);
    quick.timeout = 1000ms;
    rig.engine.setOptions(quick);
    const WriteResult w = client.writeBlocking(Param::Offset2, -2.5, true);
    ASSERT_TRUE(w.outcome.ok()) << qPrintable(describe(w.outcome));
    ASSERT_TRUE(w.readBack);
    EXPECT_DOUBLE_EQ(w.readBack->value, -2.5);
}

// The window's serial backend and this line keep out of each other, both ways.
TEST(PosixSerialLineOnSim, NamesOpenFailures)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--no-drift"})) << qPrintable(sim.errorString());
    const ComPortMap map(sim.overrideDir());
    {
        PosixSerialLine first{map};
        ASSERT_EQ(first.open(com(sim)).kind, K::Ok);
        PosixSerialLine second{map};
        EXPECT_EQ(second.open(com(sim)).kind, K::PortBusy);
        SerialLine qt{map};
        EXPECT_EQ(qt.open(com(sim)).kind, K::PortBusy);
    }
    {
        SerialLine qt{map};
        ASSERT_EQ(qt.open(com(sim)).kind, K::Ok);
        PosixSerialLine posix{map};
        EXPECT_EQ(posix.open(com(sim)).kind, K::PortBusy);
    }
    {
        // A program on plain QSerialPort: its lock file, under the device's own name.
        QSerialPort other(sim.devicePath());
        ASSERT_TRUE(other.open(QIODevice::ReadWrite)) << qPrintable(other.errorString());
        PosixSerialLine posix{map};
        EXPECT_EQ(posix.open(com(sim)).kind, K::PortBusy);
    }
    PosixSerialLine line{map};
    PortSettings missing = com(sim);
    missing.port = QStringLiteral("COM%1").arg(sim.comNumber() + 1);
    EXPECT_EQ(line.open(missing).kind, K::PortMissing);
    missing.port = sim.overrideDir() + QStringLiteral("/no-such-device");
    EXPECT_EQ(line.open(missing).kind, K::PortMissing);
    EXPECT_EQ(line.open(com(sim)).kind, K::Ok) << "free again once the holders closed";
}

TEST(PosixSerialLineOnSim, SimulatorGoneIsALostPort)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--no-drift"})) << qPrintable(sim.errorString());
    PosixSerialLine line{ComPortMap(sim.overrideDir())};
    ASSERT_EQ(line.open(com(sim)).kind, K::Ok);
    QSignalSpy lost(&line, &Line::lost);
    ASSERT_TRUE(sim.stop());
    EXPECT_TRUE(lost.wait(3000));
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(line.write(QByteArray("x")).kind, K::PortLost);
}

} // namespace
