/*
 * Checks how OutputFile treats the different things a path can name. A regular file is replaced on
 * commit and otherwise keeps its old content, while devices and FIFOs are written in place and
 * keep their type. Targets that cannot be written must fail with a stated reason. The helpers look
 * at the result through plain system calls and QFile, independently of the class under test.
 */
#include "fileio/OutputFile.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the file type bits alone, or 0 if the path cannot be examined, which matches none of the
// types compared here.
mode_t typeOf(const QString& path)
{
    struct stat s {};
    return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? (s.st_mode & S_IFMT) : 0;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file, so the tests
    // compare against text that is not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A FIFO made in the test's own folder, never a node of the system's.
class Fifo {
public:
    Fifo() : m_path(m_dir.filePath(QStringLiteral("out.fifo")))
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
    }
    ~Fifo()
    {
        if (m_reader >= 0)
            ::close(m_reader);
    }
    // A reader that takes whatever comes, without blocking the test.
    void openReader() { m_reader = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK); }
    // Needs openReader first. The loop ends at 0, when no writer is left, or at -1, when the pipe
    // is empty but still open for writing, so call it after the writer has finished.
    QByteArray read()
    {
        QByteArray all;
        char chunk[4096];
        ssize_t n = 0;
        while ((n = ::read(m_reader, chunk, sizeof chunk)) > 0)
            all.append(chunk, qsizetype(n));
        return all;
    }
    const QString& path() const { return m_path; }

private:
    // Must stay declared before m_path, whose initialiser uses the folder. Its destructor also
    // removes the FIFO.
    QTemporaryDir m_dir;
    QString m_path;
    int m_reader = -1;
};

TEST(OutputFile, RegularFilesAreReplacedWholeOrKeptAsTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    QString error;
    ASSERT_TRUE(OutputFile::save(path, "first\n", &error)) << error.toStdString();
    EXPECT_EQ(OutputFile::kindOf(path), OutputFile::Kind::Regular);
    ASSERT_TRUE(OutputFile::save(path, "second\n", &error)) << error.toStdString();
    EXPECT_EQ(contents(path), "second\n");

    // A save given up half way leaves the old file as it was, and no temporary file beside it.
    {
        // The inner block destroys the object without a commit, which is what gives up the save.
        OutputFile file(path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("third, never committed"));
    }
    EXPECT_EQ(contents(path), "second\n");
    // Listing the folder shows leftovers of any name, not just an expected temporary one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.csv")});
}

TEST(OutputFile, WhatIsNoRegularFileIsWrittenInPlaceOrRefusedWithItsReason)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } refused[] = {
        {"a folder", folder, "it is a folder"},
        {"a file in a folder that is not there", dir.filePath(QStringLiteral("missing/x.csv")),
         "no such file or directory"},
        {"nothing named", QString(), "no file named"},
    };
    for (const auto& row : refused) {
        OutputFile file(row.path);
        EXPECT_FALSE(file.open()) << row.name;
        EXPECT_EQ(file.failure(), OutputFile::Failure::Open) << row.name;
        EXPECT_TRUE(file.reason().contains(QLatin1String(row.reason), Qt::CaseInsensitive))
            << row.name << ": " << file.reason().toStdString();
        // The message repeats the path as it was given; for the unnamed row that leaves just the
        // fixed beginning.
        EXPECT_TRUE(file.error().startsWith(QStringLiteral("cannot write ") + row.path)) << row.name;
    }
    // The refused open must not have replaced the folder with a file.
    EXPECT_EQ(typeOf(folder), mode_t(S_IFDIR));
}

TEST(OutputFile, ADeviceThatTakesNothingIsRefusedAtOpenWithoutAByteWritten)
{
    // The zero-length probe writes nothing, so the machine's /dev/full is safe to name.
    ASSERT_EQ(typeOf(QStringLiteral("/dev/full")), mode_t(S_IFCHR)) << "the full-disk device is missing";
    OutputFile file(QStringLiteral("/dev/full"));
    EXPECT_EQ(OutputFile::kindOf(QStringLiteral("/dev/full")), OutputFile::Kind::Stream);
    EXPECT_FALSE(file.open());
    // The failure is Write and not Open: the device can be opened, and it is the probe that it
    // turns down.
    EXPECT_EQ(file.failure(), OutputFile::Failure::Write);
    EXPECT_EQ(file.reason(), QStringLiteral("no space left on device"));
    // Still a character device, so no regular file was put in its place.
    EXPECT_EQ(typeOf(QStringLiteral("/dev/full")), mode_t(S_IFCHR));

    QString error;
    EXPECT_TRUE(OutputFile::save(QStringLiteral("/dev/null"), "gone\n", &error)) << error.toStdString();
    EXPECT_EQ(typeOf(QStringLiteral("/dev/null")), mode_t(S_IFCHR));
}

TEST(OutputFile, AFifoWithoutAReaderIsRefusedAtOnceAndOneWithAReaderGetsTheBytes)
{
    Fifo fifo;
    QElapsedTimer took;
    took.start();
    OutputFile lonely(fifo.path());
    EXPECT_FALSE(lonely.open());
    // An ordinary blocking open for writing would wait on a FIFO until a reader came, so the time
    // limit proves that the class does not wait.
    EXPECT_LT(took.elapsed(), 1000);
    EXPECT_TRUE(lonely.reason().contains(QLatin1String("no program is reading it")))
        << lonely.reason().toStdString();
    // Appending is refused in the same way, here with no place given for the error text.
    EXPECT_EQ(OutputFile::openForAppend(fifo.path(), nullptr), -1);

    // A non-blocking open for reading succeeds with no writer present, so one thread can play both
    // ends.
    fifo.openReader();
    QString error;
    // The 20 bytes fit in the pipe's buffer, so the save can finish before anything is read.
    ASSERT_TRUE(OutputFile::save(fifo.path(), "unit,verdict\n1,PASS\n", &error)) << error.toStdString();
    EXPECT_EQ(fifo.read(), "unit,verdict\n1,PASS\n");
    EXPECT_EQ(typeOf(fifo.path()), mode_t(S_IFIFO)) << "the FIFO was replaced";
}

TEST(OutputFile, AFullDiskIsNamedAndTheOldFileKept)
{
    // The disk holds 64 KiB: enough for the short old summary, but not for the 256 KiB written
    // later.
    SmallDisk disk(64 * 1024);
    ASSERT_TRUE(disk.isMounted()) << disk.why().toStdString();
    const QString path = disk.filePath(QStringLiteral("summary.txt"));
    QString error;
    ASSERT_TRUE(OutputFile::save(path, "the old summary\n", &error)) << error.toStdString();
    OutputFile file(path);
    ASSERT_TRUE(file.open());
    // Running out of space may show up in the write or not until the commit, so the two count as
    // one result.
    const bool written = file.write(QByteArray(256 * 1024, 's')) && file.commit();
    EXPECT_FALSE(written);
    EXPECT_EQ(file.reason(), QStringLiteral("no space left on device"));
    EXPECT_EQ(file.error(), QStringLiteral("cannot write %1: no space left on device").arg(path));
    // The old summary survives because the new content was not yet in its place when the space ran
    // out.
    EXPECT_EQ(contents(path), "the old summary\n");
}

} // namespace
