// The calibration log: exact rows, appended and never rewritten, a foreign file left alone.
#include "calibrate/CalibrationLog.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sys/stat.h>

namespace {

// The minute tells rows apart, and the fixed offset of one hour keeps the expected time text
// independent of the machine's time zone. Without a residual the check reference stays unset as
// well, so both cells are empty.
CalibrationRecord record(int minute, std::optional<double> residual)
{
    CalibrationRecord r;
    r.time = QDateTime(QDate(2026, 12, 31), QTime(9, minute, 0), QTimeZone(3600));
    r.moduleId = 23100;
    r.channel = 2;
    r.point1.referenceCelsius = 0.0;
    // The resistances carry more digits than a row shows: 35722.0014 is logged as 35722.0 and
    // 3408.9314 as 3408.9.
    r.point1.ohms = 35722.0014;
    r.point2.referenceCelsius = 50.0;
    r.point2.ohms = 3408.9314;
    r.before = {3950, 0};
    r.after = {4148, -3};
    r.zeroAtCelsius = 25.0;
    if (residual) {
        r.checkReferenceCelsius = 50.0;
        r.residualCelsius = residual;
    }
    return r;
}

// Gives empty bytes for a file that cannot be opened, so a missing file looks like an empty one;
// the tests compare with text that is not empty.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CalibrationLogTest, RowsAppendedUnderOneHeader)
{
    QTemporaryDir dir;
    // The logs folder does not exist yet, so the first append has to make it.
    const CalibrationLog log(dir.filePath(QStringLiteral("logs/calibration.csv")));
    QString error;
    ASSERT_TRUE(log.append(record(0, 0.021), &error)) << error.toStdString();
    ASSERT_TRUE(log.append(record(5, std::nullopt), &error)) << error.toStdString();
    // Adjacent literals join, so the residual split over two lines is the single cell 0.02,
    // rounded from 0.021. The second row ends in two commas because its last two cells are empty.
    // The header appears once although append ran twice.
    EXPECT_EQ(
        contents(log.path()),
        "time,module_id,channel,ref1_c,ohms1,ref2_c,ohms2,old_b,old_offset_c,new_b,new_offset_c,zero_at_c,"
        "check_ref_c,residual_c\n"
        "2026-12-31T09:00:00.000+01:00,23100,2,0.00,35722.0,50.00,3408.9,3950,0.0,4148,-0.3,25.00,50.00,0."
        "02\n"
        "2026-12-31T09:05:00.000+01:00,23100,2,0.00,35722.0,50.00,3408.9,3950,0.0,4148,-0.3,25.00,,\n");
}

TEST(CalibrationLogTest, ForeignFileIsRefusedAndLeftAlone)
{
    QTemporaryDir dir;
    // The inner block closes the file, so its text is on disk before append looks at it.
    const QString path = dir.filePath(QStringLiteral("notes.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("name,value\n");
    }
    QString error;
    EXPECT_FALSE(CalibrationLog(path).append(record(0, 0.0), &error));
    EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
    EXPECT_EQ(contents(path), "name,value\n");
    // A folder in place of the file has to fail too.
    EXPECT_FALSE(CalibrationLog(dir.path()).append(record(0, 0.0), &error)) << "a folder";
}

// A FIFO nobody reads is refused at once instead of holding the calibration up; /dev/full says why.
TEST(CalibrationLogTest, AnOutputThatTakesNothingIsRefusedAtOnceWithTheReason)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("log.fifo"));
    // Nothing opens this FIFO for reading. A plain blocking open for writing would wait for a
    // reader without end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } rows[] = {
        {"a FIFO without a reader", fifo, "no program is reading it"},
        {"the full device", QStringLiteral("/dev/full"), "no space left on device"},
    };
    for (const auto& row : rows) {
        QElapsedTimer took;
        took.start();
        QString error;
        EXPECT_FALSE(CalibrationLog(row.path).append(record(0, 0.0), &error)) << row.name;
        // The time limit catches a slow refusal; an append that blocked for good would hang the
        // test before this line.
        EXPECT_LT(took.elapsed(), 1000) << row.name;
        EXPECT_TRUE(error.contains(QLatin1String(row.reason))) << row.name << ": " << error.toStdString();
    }
    // isFile is false for a FIFO, so this would catch a regular file put in its place.
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile()) << "the FIFO was replaced";
}

} // namespace
