/*
 * Checks the wait for a lost USB adapter: watch() takes the port that went away, rescans run on a
 * virtual clock, and adapterBack carries the port where the adapter was found again. A test
 * changes the list of present ports, advances the clock and counts the signals, so the order of
 * those steps matters.
 */
#include "serial/AdapterWatcher.h"
#include "tests/support/VirtualClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

PortInfo adapter(int com, const QString& tty, const QString& serial)
{
    PortInfo p;
    p.com = com;
    p.device = "/dev/" + tty;
    p.vendorId = 0x10c4;
    p.productId = 0xea60;
    p.serialNumber = serial;
    p.usbPath = "1-4";
    return p;
}

class AdapterWatcherTest : public ::testing::Test {
protected:
    VirtualClock clock;
    // Read afresh through the lambda at each rescan, and declared before the watcher that refers
    // to it.
    QList<PortInfo> present;
    AdapterWatcher watcher{clock, [this] { return present; }};
    QSignalSpy back{&watcher, &AdapterWatcher::adapterBack};
};

TEST_F(AdapterWatcherTest, SameAdapterUnderAnotherNameIsReportedOnTheNextRescan)
{
    ASSERT_TRUE(watcher.watch(adapter(1, "ttyUSB0", "0001")));
    clock.advance(2000);
    EXPECT_EQ(back.count(), 0);

    // Another serial number now has the old name, so a match by device name would pick the wrong
    // port.
    present = {adapter(1, "ttyUSB0", "0002"), adapter(2, "ttyUSB1", "0001")};
    clock.advance(AdapterWatcher::kRescanInterval.count());
    ASSERT_EQ(back.count(), 1);
    const auto now = back.takeFirst().at(0).value<PortInfo>();
    EXPECT_EQ(now.device, "/dev/ttyUSB1");
    EXPECT_EQ(now.com, 2);
    EXPECT_FALSE(watcher.watching());
    // Finding the adapter ended the watch: it is still present, yet no second signal comes.
    clock.advance(5000);
    EXPECT_EQ(back.count(), 0);
}

TEST_F(AdapterWatcherTest, DifferentAdapterInTheSamePlaceIsNeverTaken)
{
    ASSERT_TRUE(watcher.watch(adapter(1, "ttyUSB0", "0001")));
    present = {adapter(1, "ttyUSB0", "0009")};
    clock.advance(10000);
    EXPECT_EQ(back.count(), 0);
    EXPECT_TRUE(watcher.watching());
    watcher.stop();
    present = {adapter(1, "ttyUSB0", "0001")};
    clock.advance(10000);
    EXPECT_EQ(back.count(), 0);
}

TEST_F(AdapterWatcherTest, AdapterWithoutIdentityIsNotWatched)
{
    PortInfo pty;
    pty.com = 3;
    pty.device = "/dev/pts/4";
    EXPECT_FALSE(watcher.watch(pty));
    present = {pty};
    clock.advance(5000);
    EXPECT_EQ(back.count(), 0);
}

} // namespace
