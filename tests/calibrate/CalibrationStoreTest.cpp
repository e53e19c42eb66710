// The captured points between kt70ctl calls: per module and channel, kept across a save and a load.
#include "calibrate/CalibrationStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Exercises CalibrationStore through its file: points are added to one store, saved, and read back
// by a second store on the same folder. The tests also cover the limit on points kept per channel,
// a missing file, broken files and a folder that cannot be made. point() never sets a module ID,
// so the 23100 expected after loading has to come from the key the point was stored under.
CalibrationPoint point(double reference, double ohms, int second)
{
    CalibrationPoint p;
    p.referenceCelsius = reference;
    p.ohms = ohms;
    p.moduleCelsius = reference + 0.37;
    // The 125 ms and the fixed offset of one hour from UTC are details that a text format can
    // easily drop.
    p.captured = QDateTime(QDate(2026, 12, 31), QTime(8, 0, second, 125), QTimeZone(3600));
    return p;
}

class CalibrationStoreTest : public testing::Test {
protected:
    QTemporaryDir m_dir;
};

TEST_F(CalibrationStoreTest, PointsSurviveSaveAndLoadPerModuleAndChannel)
{
    // Nothing in the test creates the folder "state", so the store has to.
    CalibrationStore store(m_dir.filePath(QStringLiteral("state")));
    store.addPoint(23100, 1, point(0.0, 33620.6037, 1));
    store.addPoint(23100, 1, point(50.0, 3588.1826, 2));
    store.addPoint(23100, 2, point(25.0, 10000.0, 3));
    store.addPoint(4660, 1, point(-10.0, 55330.25, 4));
    QString error;
    ASSERT_TRUE(store.save(&error)) << error.toStdString();

    CalibrationStore back(m_dir.filePath(QStringLiteral("state")));
    ASSERT_TRUE(back.load(&error)) << error.toStdString();
    EXPECT_EQ(back.points(23100, 1), store.points(23100, 1));
    EXPECT_EQ(back.points(23100, 2), store.points(23100, 2));
    EXPECT_EQ(back.points(4660, 1), store.points(4660, 1));
    EXPECT_TRUE(back.points(4660, 2).empty());
    EXPECT_EQ(back.points(23100, 1).front().moduleId, 23100);

    const auto two = back.lastTwo(23100, 1);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->first.referenceCelsius, 0.0);
    EXPECT_EQ(two->second.referenceCelsius, 50.0);
    // Channel 2 holds a single point, and one point is not enough for a pair.
    EXPECT_FALSE(back.lastTwo(23100, 2));

    back.clear(23100, 1);
    ASSERT_TRUE(back.save());
    // A third store reads the file again, so the check is on what was saved and not on what the
    // second store holds in memory. Channel 2 must keep its point.
    CalibrationStore cleared(m_dir.filePath(QStringLiteral("state")));
    ASSERT_TRUE(cleared.load());
    EXPECT_TRUE(cleared.points(23100, 1).empty());
    EXPECT_EQ(cleared.points(23100, 2).size(), 1u);
}

TEST_F(CalibrationStoreTest, LastTwoAreTheLatestAndOldPointsFallOff)
{
    CalibrationStore store(m_dir.path());
    for (int i = 0; i < 20; ++i)
        store.addPoint(1, 1, point(i, 1000.0 + i, i));
    EXPECT_EQ(store.points(1, 1).size(), std::size_t(CalibrationStore::kKeptPerChannel));
    // The references run from 0 to 19, so with N points kept the oldest one left is 20 - N. If N
    // were 5, that would be 15.
    EXPECT_EQ(store.points(1, 1).front().referenceCelsius, 20.0 - CalibrationStore::kKeptPerChannel);
    EXPECT_EQ(store.lastTwo(1, 1)->first.referenceCelsius, 18.0);
    EXPECT_EQ(store.lastTwo(1, 1)->second.referenceCelsius, 19.0);
}

TEST_F(CalibrationStoreTest, MissingFileIsEmptyBrokenFileIsAnError)
{
    CalibrationStore store(m_dir.path());
    EXPECT_TRUE(store.load());
    EXPECT_TRUE(store.points(1, 1).empty());

    // Three depths of damage: text that is not JSON, valid JSON with a module key that is not a
    // number, and a point that has ohms but no other field.
    for (const QByteArray& bad : {QByteArray("{not json"), QByteArray(R"({"modules": {"x": {}}})"),
                                  QByteArray(R"({"modules": {"1": {"1": [{"ohms": 5}]}}})")}) {
        QFile f(store.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        QString error;
        EXPECT_FALSE(store.load(&error)) << bad.constData();
        EXPECT_TRUE(error.startsWith(store.filePath())) << error.toStdString();
    }
}

TEST_F(CalibrationStoreTest, UnwritableFolderIsReported)
{
    // A plain file stands where the store needs a parent folder. This fails whatever rights the
    // test runs with, which a read-only folder would not.
    QFile plain(m_dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    CalibrationStore store(m_dir.filePath(QStringLiteral("plain/state")));
    store.addPoint(1, 1, point(0, 30000, 0));
    QString error;
    EXPECT_FALSE(store.save(&error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
