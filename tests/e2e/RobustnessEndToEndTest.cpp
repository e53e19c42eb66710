/*
 * Puts the tool through a lost device and a flood of incoming bytes, and measures whether the
 * window stays responsive, idle and bounded in memory. The helpers read this process's own CPU
 * time, resident memory and event loop delay. The simulator is a separate process, so its load is
 * not in the figures.
 */
#include "serial/cComm.h"
#include "tests/e2e/EndToEndFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <sys/resource.h>

namespace {

std::chrono::milliseconds processCpuTime()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are joined into whole milliseconds: 1 s and 250000 us give 1250.
    const auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return std::chrono::milliseconds(ms(usage.ru_utime) + ms(usage.ru_stime));
}

qint64 residentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For a line such as "VmRSS:   20480 kB", the label's six characters are cut off and the
        // first field, 20480, is returned.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The longest gap between ticks of a 10 ms timer over the given time: how long the window could
// not react to anything.
qint64 longestStall(int forMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    // Ticks at 10, 20 and 300 ms give a longest gap of 280 ms.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start(10);
    // qWait keeps the event loop running, so the ticker is held up by the same work that holds up
    // the window.
    QTest::qWait(forMs);
    return longest;
}

using RobustnessEndToEnd = EndToEndFixture;

TEST_F(RobustnessEndToEnd, UnpluggedPortIsReportedClosedAndOpensAgainWhenTheDeviceReturns)
{
    startTool({"--com", "1", "--no-drift"});
    ASSERT_TRUE(window);
    openSimPort("9600");
    box("Slaveaddr")->setText("1");
    ASSERT_TRUE(exchange("Command8"));

    // The link path is saved before the stop, because the second simulator must appear under the
    // same name.
    const QString link = sim.linkPath();
    ASSERT_TRUE(sim.stop());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->comm().PortOpen(); }, 3000));
    EXPECT_EQ(window->monitorText().count("已断开"), 1);
    EXPECT_TRUE(window->findChild<QWidget*>("cmdOpenPort")->isEnabled());
    EXPECT_FALSE(window->findChild<QWidget*>("cmdClosePort")->isEnabled());

    // Idle again: no busy loop on the dead device.
    const auto before = processCpuTime();
    QTest::qWait(2000);
    // 200 ms of CPU time in a 2000 ms wait allows a tenth of one core.
    EXPECT_LT((processCpuTime() - before).count(), 200);
    EXPECT_EQ(window->monitorText().count("已断开"), 1);

    SimProcess again;
    ASSERT_TRUE(again.start({"--link", link, "--no-drift", "--ch1", "19.5"}))
        << qPrintable(again.errorString());
    click("cmdOpenPort");
    ASSERT_TRUE(window->comm().PortOpen());
    ASSERT_TRUE(exchange("Command8"));
    // 19.5 differs from the usual 25.3, so the value must come from the second simulator.
    EXPECT_EQ(box("CH1")->text(), "19.5");
}

TEST_F(RobustnessEndToEnd, FloodKeepsTheWindowResponsiveAndBoundedAndTheNextRequestWorks)
{
    startTool({"--com", "1", "--baud", "115200", "--flood-seconds", "3", "--no-drift"});
    ASSERT_TRUE(window);
    openSimPort("115200");
    ASSERT_TRUE(window->comm().PortOpen());
    const qint64 rssBefore = residentKiB();

    // The 2500 ms measurement fits inside the 3 s flood.
    EXPECT_LT(longestStall(2500), 250);
    // Without this check, a flood that failed to arrive would let the other limits pass.
    EXPECT_GT(window->comm().DataLen(), 1000) << "the flood reached the port object";
    EXPECT_LE(window->comm().DataLen(), cComm::kDataBuffSize);
    EXPECT_LT(residentKiB() - rssBefore, 20 * 1024) << "resident memory grew during the flood";

    QTest::qWait(1500); // the flood ends after 3 s
    box("Slaveaddr")->setText("1");
    ASSERT_TRUE(exchange("Command8"));
    EXPECT_EQ(box("CH1")->text(), "25.3");
}

} // namespace
