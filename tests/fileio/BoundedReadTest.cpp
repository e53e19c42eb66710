/*
 * Checks that a bounded read returns the complete content up to BoundedRead::kMaxBytes and an
 * error beyond it. Files of chosen sizes test both sides of the limit, and a pipe tests input
 * whose size cannot be known beforehand.
 */
#include "fileio/BoundedRead.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(BoundedRead, AFileOverTheBoundIsRefusedBeforeItIsRead)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        qint64 size;
        bool read;
    } rows[] = {
        {"empty", 0, true},
        {"at the bound", BoundedRead::kMaxBytes, true},
        {"one byte past", BoundedRead::kMaxBytes + 1, false},
        {"fifty times past", 50 * BoundedRead::kMaxBytes, false},
    };
    for (const auto& row : rows) {
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(out.resize(row.size)); // sparse: no room taken for the large ones
        out.close();
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString error;
        const std::optional<QByteArray> bytes = BoundedRead::all(in, &error);
        EXPECT_EQ(bytes.has_value(), row.read) << row.name;
        // An empty file is a successful read: the optional holds an array of size 0.
        if (bytes)
            EXPECT_EQ(bytes->size(), row.size) << row.name;
        else
            EXPECT_TRUE(error.contains(QLatin1String("larger than 1024 KiB"))) << error.toStdString();
        // Nothing past the bound was read.
        EXPECT_LE(in.pos(), BoundedRead::kMaxBytes + 1) << row.name;
    }
}

TEST(BoundedRead, APipeIsCutOffAtTheBound)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    QFile in;
    // The file object now owns the read end and closes it in close(). Opened from a descriptor it
    // has no name, and the error calls it standard input.
    ASSERT_TRUE(in.open(fds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    // More than the bound, written by a child so that neither end waits on the other.
    const pid_t child = ::fork();
    if (child == 0) {
        static const QByteArray chunk(64 * 1024, 'p');
        ::close(fds[0]);
        // 40 chunks of 64 KiB make 2560 KiB, well over the 1024 KiB limit.
        for (int i = 0; i < 40; ++i)
            if (::write(fds[1], chunk.constData(), size_t(chunk.size())) < 0)
                break;
        ::_exit(0);
    }
    ::close(fds[1]);
    QString error;
    EXPECT_FALSE(BoundedRead::all(in, &error).has_value());
    EXPECT_TRUE(error.startsWith(QLatin1String("standard input is larger than"))) << error.toStdString();
    // The child may still be blocked on a full pipe. Closing the last read end makes its write
    // fail, so the wait below can finish; the other order could hang.
    in.close();
    int status = 0;
    ::waitpid(child, &status, 0);
}

} // namespace
