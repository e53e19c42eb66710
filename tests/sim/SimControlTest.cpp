// Control commands on the real kt70sim binary's stdin and FIFO, several stations on one line.
#include "tests/sim/ToolPort.h"
#include "tests/support/Frames.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimProcess.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Station, function, byte count, two data bytes and two bytes of check sequence.
constexpr qsizetype kOneRegisterReply = 7;

// Sends a function 03 request for a single register, high byte first, with the check sequence
// added by framed(). Station 1 and register 0x01F4 give 01 03 01 F4 00 01 before the check. Tests
// that expect no answer pass kSilence as the wait.
QByteArray readOne(ToolPort& tool, quint8 station, quint16 reg,
                   std::chrono::milliseconds wait = ToolPort::kReplyWait)
{
    QByteArray request;
    request.append(char(station));
    request.append(char(0x03));
    request.append(char(reg >> 8));
    request.append(char(reg & 0xFF));
    request.append(char(0x00));
    request.append(char(0x01));
    return tool.transact(framed(request), kOneRegisterReply, wait);
}

// The register's value from a one-register reply; -1 for no (or a broken) reply.
int valueOf(const QByteArray& reply)
{
    // Only the length is checked. An exception reply has 5 bytes and so gives -1 as well.
    if (reply.size() != kOneRegisterReply)
        return -1;
    // The casts to quint8 stop bytes from 0x80 up from being sign-extended. The result lies in
    // 0..65535 and cannot be confused with -1; for signed registers the caller casts to qint16, as
    // FD DA is 64986 here and -550 there.
    return (quint8(reply[3]) << 8) | quint8(reply[4]);
}

class SimControl : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros need it. Drift is switched off so that readings can
    // be compared exactly, and the tool opens the port last, since the device path is known only
    // once the simulator runs.
    void start(QStringList args)
    {
        ASSERT_TRUE(sim.start(args << QStringLiteral("--no-drift"))) << qPrintable(sim.errorString());
        ASSERT_TRUE(tool.open(sim.devicePath(), 9600)) << qPrintable(tool.errorString());
    }

    // Members are destroyed in reverse order, so the tool goes before the simulator it talks to.
    SimProcess sim;
    ToolPort tool;
};

TEST_F(SimControl, BathFaultAndIdTakeEffectAtOnce)
{
    start({});
    // The run of spaces is accepted and comes back as single ones. Register 0x0028 holds channel 1
    // in tenths of a degree, so 37.5 reads 375.
    EXPECT_EQ(sim.command(QStringLiteral("bath 1   37.5")), QStringLiteral("ok bath 1 37.5"));
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x0028)), 375);
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x0029)), 246) << "channel 2 keeps its bath";
    EXPECT_EQ(sim.command(QStringLiteral("bath all -5.5")), QStringLiteral("ok bath all -5.5"));
    // Register 0x003D holds channel 2 in hundredths: -5.5 reads -550 here and -55 in 0x0029.
    EXPECT_EQ(qint16(valueOf(readOne(tool, 1, 0x003D))), -550);
    EXPECT_EQ(sim.command(QStringLiteral("fault 2 on")), QStringLiteral("ok fault 2 on"));
    // A faulty channel reads -2048 in its tenths register. The bath set before survives the fault,
    // as the -55 after "fault 2 off" shows.
    EXPECT_EQ(qint16(valueOf(readOne(tool, 1, 0x0029))), -2048);
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x0051)), 65535);
    EXPECT_EQ(sim.command(QStringLiteral("fault 2 off")), QStringLiteral("ok fault 2 off"));
    EXPECT_EQ(qint16(valueOf(readOne(tool, 1, 0x0029))), -55);
    EXPECT_EQ(sim.command(QStringLiteral("id 0x1234")), QStringLiteral("ok id 0x1234"));
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x0021)), 0x1234);
}

TEST_F(SimControl, BadCommandsAreRefusedAndChangeNothing)
{
    start({});
    // A refusal gives the reason and then repeats the command. The table covers a bad channel, a
    // value out of range, a missing argument, an unknown word, an absent station and a register
    // that cannot be written.
    const struct {
        const char* command;
        const char* error;
    } cases[] = {
        {"bath 3 20", "error usage: bath 1|2|all DEGREES (-200..300): bath 3 20"},
        {"bath 1 400", "error usage: bath 1|2|all DEGREES (-200..300): bath 1 400"},
        {"bath 1", "error usage: bath 1|2|all DEGREES (-200..300): bath 1"},
        {"warm 1 20", "error unknown command \"warm\": warm 1 20"},
        {"station 9 bath 1 20", "error no station 9: station 9 bath 1 20"},
        {"stuck 0x0028", "error usage: stuck WRITABLE_REGISTER [on|off]: stuck 0x0028"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim.command(QLatin1String(c.command)), QLatin1String(c.error));
    // 25.3 degrees is the starting value of channel 1, so none of the refused baths got through.
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x0028)), 253);
}

// Two stations with their own registers and derived IDs; one muted; 00 answered by none.
TEST_F(SimControl, StationsAnswerTheirOwnAddressesAndMuteAlone)
{
    start({"--stations", "1,5", "--id", "0x1000"});
    EXPECT_EQ(sim.stations(), (QList<int>{1, 5}));
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x0021)), 0x1000);
    // The ID grows with the address, not with the place in the list: station 5 comes second but
    // has 0x1000 + 4.
    EXPECT_EQ(valueOf(readOne(tool, 5, 0x0021)), 0x1004);
    EXPECT_EQ(valueOf(readOne(tool, 5, 0x0001)), 5);
    EXPECT_EQ(readOne(tool, 2, 0x0021, ToolPort::kSilence).size(), 0);
    EXPECT_EQ(readOne(tool, 0, 0x0021, ToolPort::kSilence).size(), 0) << "00 would collide";

    EXPECT_EQ(sim.command(QStringLiteral("station 5 bath 1 40")), QStringLiteral("ok station 5 bath 1 40"));
    EXPECT_EQ(valueOf(readOne(tool, 5, 0x0028)), 400);
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x0028)), 253);
    EXPECT_EQ(sim.command(QStringLiteral("station 5 mute")), QStringLiteral("ok station 5 mute"));
    EXPECT_EQ(readOne(tool, 5, 0x0028, ToolPort::kSilence).size(), 0);
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x0028)), 253);
    // Given without a station, the command reaches the muted station 5 too, whose bath of 40
    // degrees has lasted through the silence.
    EXPECT_EQ(sim.command(QStringLiteral("unmute")), QStringLiteral("ok unmute"));
    EXPECT_EQ(valueOf(readOne(tool, 5, 0x0028)), 400);
}

// The faults of a production run: a module that falls silent in the middle of a series of writes, and
// one whose register reads back other than written.
TEST_F(SimControl, MuteAfterWritesAndStuckRegister)
{
    start({});
    // Function 06 writes one register and its normal reply repeats the request, so each frame also
    // serves as its own expected answer.
    const QByteArray write1 = framed("01 06 01 F4 00 05");
    const QByteArray write2 = framed("01 06 01 F5 00 07");
    // The count is of writes still to be answered: the first goes through, the second starts the
    // silence, and reads in between do not use it up.
    EXPECT_EQ(sim.command(QStringLiteral("mute-after-writes 1")), QStringLiteral("ok mute-after-writes 1"));
    EXPECT_EQ(tool.transact(write1, write1.size()), write1);
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x01F4)), 5) << "reads still answered";
    EXPECT_TRUE(tool.transact(write2, write2.size(), ToolPort::kSilence).isEmpty());
    EXPECT_EQ(readOne(tool, 1, 0x0028, ToolPort::kSilence).size(), 0) << "silent from then on";
    EXPECT_EQ(sim.command(QStringLiteral("unmute")), QStringLiteral("ok unmute"));
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x01F5)), 0) << "the unanswered write was not taken";

    // A stuck register acknowledges the write like any other, so only reading it back shows the
    // old 0. Once released, the same frame stores 7.
    EXPECT_EQ(sim.command(QStringLiteral("stuck 0x01F5")), QStringLiteral("ok stuck 0x01F5"));
    EXPECT_EQ(tool.transact(write2, write2.size()), write2) << "acknowledged";
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x01F5)), 0) << "but not taken";
    EXPECT_EQ(sim.command(QStringLiteral("stuck 0x01F5 off")), QStringLiteral("ok stuck 0x01F5 off"));
    EXPECT_EQ(tool.transact(write2, write2.size()), write2);
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x01F5)), 7);
}

// Sixteen stations in one chamber: all follow the chamber, one is out of tolerance, one goes silent.
TEST_F(SimControl, SixteenStationsFollowTheChamber)
{
    start({"--stations", "1-16"});
    ASSERT_EQ(sim.stations().size(), 16);
    EXPECT_EQ(sim.command(QStringLiteral("bath all 30")), QStringLiteral("ok bath all 30"));
    EXPECT_EQ(sim.command(QStringLiteral("station 3 bath 1 31.5")),
              QStringLiteral("ok station 3 bath 1 31.5"));
    EXPECT_EQ(sim.command(QStringLiteral("station 9 mute")), QStringLiteral("ok station 9 mute"));
    for (int station = 1; station <= 16; ++station) {
        // Channel 1 in tenths: 31.5 gives 315 for station 3, and the others follow the chamber at
        // 300. For the muted station 9 valueOf() turns the missing reply into -1.
        const int expected = station == 3 ? 315 : station == 9 ? -1 : 300;
        const auto wait = station == 9 ? ToolPort::kSilence : ToolPort::kReplyWait;
        EXPECT_EQ(valueOf(readOne(tool, quint8(station), 0x0028, wait)), expected) << "station " << station;
    }
    // Without --id, station 1 starts at 0x5A3C and station 16 lies 15 above it.
    EXPECT_EQ(valueOf(readOne(tool, 16, 0x0021)), 0x5A3C + 15);
}

TEST_F(SimControl, FifoTakesCommandsAndGoesWithTheSimulator)
{
    const QString fifo = sim.overrideDir() + QStringLiteral("/control");
    start({"--control", fifo, "--mute"});
    EXPECT_EQ(readOne(tool, 1, 0x0028, ToolPort::kSilence).size(), 0) << "started muted";
    // The FIFO is opened and closed anew for each command, so the simulator has to go on reading
    // after a writer has left. The newline ends the command, and the end of the scope flushes and
    // closes the file.
    for (const char* command : {"unmute\n", "bath 2 30\n"}) {
        QFile f(fifo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(command);
    }
    // Acknowledgements are taken in the order the commands were written; waiting for both makes
    // sure the bath is set before the register is read.
    EXPECT_EQ(sim.nextAck(), QStringLiteral("ok unmute"));
    EXPECT_EQ(sim.nextAck(), QStringLiteral("ok bath 2 30"));
    EXPECT_EQ(valueOf(readOne(tool, 1, 0x0029)), 300);
    // The simulator must have ended before the check, since it removes the FIFO on its way out.
    ASSERT_TRUE(sim.stop());
    EXPECT_FALSE(QFileInfo::exists(fifo));
}

} // namespace
