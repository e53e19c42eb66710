// An independent Modbus TCP client (mbpoll -m tcp, built on libmodbus) against kt70sim listening on
// loopback at a port it chose itself: reads, writes, control commands and --delay-ms as on the serial
// line, and a gateway's exception for a unit no station answers.
#include "tests/sim/MbpollRun.h"
#include "tests/support/SimProcess.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

// One poll (or a write, when values are given) of holding registers with PDU addressing.
MbpollRun mbpollTcp(const SimProcess& sim, int unit, int reg, int count = 1, const QStringList& values = {},
                    const char* timeout = "0.5")
{
    const QUrl url(sim.address(QStringLiteral("tcp")));
    // -1 makes mbpoll end after one poll; without it the run would go on until runMbpoll kills it
    // after five seconds. -0 counts registers from 0, so reg goes out as given.
    QStringList args{QStringLiteral("-m"),        QStringLiteral("tcp"), QStringLiteral("-p"),
                     QString::number(url.port()), QStringLiteral("-a"),  QString::number(unit),
                     QStringLiteral("-t"),        QStringLiteral("4"),   QStringLiteral("-0"),
                     QStringLiteral("-1"),        QStringLiteral("-o"),  QLatin1String(timeout),
                     QStringLiteral("-r"),        QString::number(reg)};
    if (values.isEmpty())
        args << QStringLiteral("-c") << QString::number(count);
    // The host has to come first, since mbpoll takes what follows it as values to write.
    args << url.host() << values;
    return runMbpoll(args);
}

class MbpollTcp : public ::testing::Test {
protected:
    void start(QStringList args)
    {
        // Port 0 lets the system pick a free port, which address() reports afterwards. Without
        // drift the simulated values stay put, so tests can compare exact numbers.
        args << QStringLiteral("--tcp-listen") << QStringLiteral("0") << QStringLiteral("--no-drift");
        ASSERT_TRUE(sim.start(args)) << qPrintable(sim.errorString());
        ASSERT_TRUE(sim.address(QStringLiteral("tcp")).startsWith(QStringLiteral("tcp://127.0.0.1:")))
            << qPrintable(sim.readyLine());
    }
    SimProcess sim;
};

TEST_F(MbpollTcp, ReadsEachStationByItsUnitId)
{
    start({QStringLiteral("--stations"), QStringLiteral("1,2,5"), QStringLiteral("--id"),
           QStringLiteral("100")});
    // The id follows the unit number, not the place in the list: station 5 is third but has 100 +
    // 4 = 104.
    for (const auto& [unit, id] : {std::pair{1, 100}, std::pair{2, 101}, std::pair{5, 104}}) {
        const MbpollRun run = mbpollTcp(sim, unit, 0x21);
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
        EXPECT_TRUE(shows(run, 0x21, id)) << unit << qPrintable(run.output);
    }
}

TEST_F(MbpollTcp, WriteThenReadBack)
{
    start({});
    const MbpollRun w = mbpollTcp(sim, 1, 0x1F4, 1, {QStringLiteral("5")});
    EXPECT_EQ(w.exitCode, 0) << qPrintable(w.output);
    const MbpollRun r = mbpollTcp(sim, 1, 0x28, 2);
    // Register 0x28 reads 253 when nothing was written, as the delay test expects; the offset of 5
    // makes it 258.
    EXPECT_TRUE(shows(r, 40, 258) && shows(r, 41, 246)) << qPrintable(r.output);
}

TEST_F(MbpollTcp, ControlCommandsTakeEffectAsOnTheSerialLine)
{
    start({});
    ASSERT_EQ(sim.command(QStringLiteral("bath 1 37.5")), QStringLiteral("ok bath 1 37.5"));
    EXPECT_TRUE(shows(mbpollTcp(sim, 1, 0x28), 40, 375));
    ASSERT_EQ(sim.command(QStringLiteral("mute")), QStringLiteral("ok mute"));
    // mute leaves the client without any reply, so it has to time out rather than get an
    // exception.
    const MbpollRun silent = mbpollTcp(sim, 1, 0x28);
    EXPECT_NE(silent.exitCode, 0);
    EXPECT_TRUE(silent.output.contains(QLatin1String("timed out"))) << qPrintable(silent.output);
}

TEST_F(MbpollTcp, DelayHoldsTheReplyBack)
{
    start({QStringLiteral("--delay-ms"), QStringLiteral("400")});
    const MbpollRun impatient = mbpollTcp(sim, 1, 0x28, 1, {}, "0.2");
    EXPECT_TRUE(impatient.output.contains(QLatin1String("timed out"))) << qPrintable(impatient.output);
    // 400 ms lies between the two timeouts, 200 ms and 1 s. This run is a new process with its own
    // connection, so the reply held back from the first cannot reach it.
    EXPECT_TRUE(shows(mbpollTcp(sim, 1, 0x28, 1, {}, "1"), 40, 253));
}

TEST_F(MbpollTcp, UnitWithoutAStationGetsTheGatewaysException)
{
    start({});
    const MbpollRun run = mbpollTcp(sim, 9, 0x28);
    EXPECT_NE(run.exitCode, 0);
    // This is libmodbus's text for exception 0B; a unit that was simply silent would give "timed
    // out" instead.
    EXPECT_TRUE(run.output.contains(QLatin1String("Target device failed to respond"), Qt::CaseInsensitive))
        << qPrintable(run.output);
}

} // namespace
