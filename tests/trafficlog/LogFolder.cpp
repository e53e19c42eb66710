/*
 * Builds sample traffic entries and reads and writes whole files for the traffic log tests. Every
 * sample starts from one private builder with a fixed port, speed and station, and then only the
 * fields that matter to its case are changed. A sample has no time set here unless entryAt()
 * stamps it, so a test that prints the others stamps them first.
 */
#include "tests/trafficlog/LogFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace LogFolder {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The asserts leave only this function: after a failed open or write the calling test still runs
// on. An existing file is replaced whole.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

namespace {

TrafficEntry frame(TrafficEntry::Direction dir, TrafficEntry::Outcome outcome, const QByteArray& hex)
{
    TrafficEntry e;
    e.direction = dir;
    e.port = QStringLiteral("COM3");
    e.device = QStringLiteral("/dev/ttyUSB0");
    e.baud = 9600;
    e.station = 1;
    e.bytes = QByteArray::fromHex(hex);
    e.outcome = outcome;
    return e;
}

} // namespace

QList<TrafficEntry> everyOutcome()
{
    using D = TrafficEntry::Direction;
    using O = TrafficEntry::Outcome;
    QList<TrafficEntry> all;
    all << frame(D::Sent, O::Sent, "010300000001840a");
    all << frame(D::Received, O::Decoded, "01030200e6b80a");
    all.last().value = QStringLiteral("CH1 23.0 ℃");
    all << frame(D::Received, O::Confirmed, "0106000a0002e9c9");
    all << frame(D::Received, O::Refused, "0106000a0003280a");
    all.last().detail = QStringLiteral("wrote 2, read back 3");
    all << frame(D::Received, O::Exception, "018302c0f1");
    all.last().exceptionCode = 2;
    all.last().detail = QStringLiteral("非法数据地址");
    all << frame(D::Event, O::NoReply, "");
    all.last().detail = QStringLiteral("nothing within 320 ms");
    all << frame(D::Received, O::CheckFailed, "01030200e6b80b");
    all << frame(D::Received, O::Late, "01030200e6b80a");
    all << frame(D::Received, O::OtherStation, "02030200e6b839");
    all.last().station = 2;
    all << frame(D::Received, O::Unexpected, "0104020001780f");
    all << frame(D::Sent, O::Cancelled, "010300010001d5ca");
    all << frame(D::Received, O::Dropped, "010302");
    // Holds the very characters that part columns and lines in the log, so this entry reads back
    // unchanged only if they are written escaped.
    all.last().detail = QStringLiteral("cut\tby the\nnext \\ request\r");
    all << frame(D::Sent, O::WriteFailed, "010300000001840a");
    all.last().parity = TrafficEntry::Parity::Even;
    all.last().stopBits = 2;
    all << frame(D::Event, O::Note, "");
    all.last().baud = 0;
    all.last().station = -1;
    all.last().detail = QStringLiteral("port opened");
    return all;
}

TrafficEntry entryAt(const QDateTime& time, TrafficEntry::Outcome outcome, int station)
{
    // The bytes stay those of station 1 whatever station is passed; only the field changes.
    TrafficEntry e = frame(TrafficEntry::Direction::Received, outcome, "01030200e6b80a");
    e.station = station;
    e.stamp(time);
    return e;
}

} // namespace LogFolder

// Stands outside LogFolder because gtest finds it by the namespace of TrafficEntry.
void PrintTo(const TrafficEntry& entry, std::ostream* os)
{
    *os << toLogLine(entry).toStdString();
}
