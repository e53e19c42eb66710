/*
 * Checks the text the monitor keeps and saves: the time stamp, the joining of entries, the limit
 * on their number and the errors of a save. Most cases start from the same three entries, set 250
 * ms apart, and compare the whole text, so a changed space or line end shows up.
 */
#include "trafficlog/MonitorLog.h"
#include "tests/trafficlog/LogFolder.h"
#include "trafficlog/MonitorStamp.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The 45 ms need a leading zero in the stamp: .045, not .45.
const QDateTime kTime(QDate(2026, 12, 31), QTime(8, 1, 2, 45), QTimeZone(8 * 3600));

TEST(MonitorStamp, LocalTimeWithMillisecondsAndASpace)
{
    EXPECT_EQ(monitorStamp(kTime), QStringLiteral("08:01:02.045 "));
    EXPECT_EQ(monitorStamp(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), QTimeZone(-3600))),
              QStringLiteral("23:59:59.999 "));
    EXPECT_EQ(monitorEntryText(kTime, QStringLiteral("发送: 01 03"), true),
              QStringLiteral("08:01:02.045 发送: 01 03"));
    EXPECT_EQ(monitorEntryText(kTime, QStringLiteral("发送: 01 03"), false), QStringLiteral("发送: 01 03"));
}

// Texts as the monitor is given them: one line, two lines joined by CR LF, leading spaces kept.
const QStringList kTexts = {QStringLiteral("发送: 01 03 00 00 00 01 84 0A"),
                            QStringLiteral("接收: 01 83 02 C0 F1\r\n异常: 非法数据地址"),
                            QStringLiteral("  无应答")};

MonitorLog filled()
{
    MonitorLog log;
    for (int i = 0; i < kTexts.size(); ++i)
        log.add(kTime.addMSecs(i * 250), kTexts[i]);
    return log;
}

TEST(MonitorLog, WithoutStampsTheTextsAreExactlyAsGiven)
{
    // Each entry ends in one LF, and the CR LF inside the second text comes out as LF.
    EXPECT_EQ(filled().text(false), QStringLiteral("发送: 01 03 00 00 00 01 84 0A\n"
                                                   "接收: 01 83 02 C0 F1\n异常: 非法数据地址\n"
                                                   "  无应答\n"));
}

TEST(MonitorLog, StampGoesBeforeEachEntryAndTheTextAfterItIsUnchanged)
{
    // The times run 045, 295, 545. The second line of an entry gets no stamp, and the last entry
    // shows three spaces: the stamp's own and its two leading ones.
    EXPECT_EQ(filled().text(true), QStringLiteral("08:01:02.045 发送: 01 03 00 00 00 01 84 0A\n"
                                                  "08:01:02.295 接收: 01 83 02 C0 F1\n异常: 非法数据地址\n"
                                                  "08:01:02.545   无应答\n"));
}

TEST(MonitorLog, KeepsTheLastEntriesOnlyAndClears)
{
    // With room for two, adding 0 to 4 pushes out 0, 1 and 2.
    MonitorLog log(2);
    for (int i = 0; i < 5; ++i)
        log.add(kTime, QString::number(i));
    EXPECT_EQ(log.text(false), QStringLiteral("3\n4\n"));
    log.clear();
    EXPECT_TRUE(log.text(true).isEmpty());
}

TEST(MonitorLog, SaveWritesStampedUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("monitor.txt"));
    EXPECT_EQ(filled().save(path), std::nullopt);
    EXPECT_EQ(LogFolder::readAll(path), filled().text(true).toUtf8());
    EXPECT_TRUE(LogFolder::readAll(path).contains("异常: 非法数据地址"));
}

TEST(MonitorLog, SaveIntoAFolderThatIsNotThereFails)
{
    QTemporaryDir dir;
    EXPECT_EQ(filled().save(dir.filePath(QStringLiteral("missing/monitor.txt"))), LogError::FileUnwritable);
}

TEST(MonitorLog, SaveToAFullDiskFails)
{
    // This device opens normally and fails when bytes are written out, so the save has to notice
    // an error that comes after the open.
    ASSERT_TRUE(QFile::exists(QStringLiteral("/dev/full"))) << "the full-disk device is missing";
    EXPECT_EQ(filled().save(QStringLiteral("/dev/full")), LogError::WriteFailed);
}

} // namespace
