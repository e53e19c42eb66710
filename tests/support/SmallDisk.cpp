/*
 * Mounts a size-limited tmpfs over a temporary folder, where a filler file takes up room until the
 * disk is as full as a test wants; without the mount, fillLeaving() writes nothing and returns
 * false.
 */
#include "tests/support/SmallDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char* const kFiller = "filler";

qint64 freeBytes(const QString& path)
{
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(path).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

} // namespace

SmallDisk::SmallDisk(qint64 bytes)
{
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_why = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // Runs before m_dir removes the folder; MNT_DETACH lets the unmount go through while files on
    // it are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallDisk::fillLeaving(qint64 left)
{
    if (!m_mounted)
        return false;
    const int fd = ::open(QFile::encodeName(filePath(QLatin1String(kFiller))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const QByteArray block(4096, 'f');
    bool ok = true;
    while (ok && freeBytes(path()) > left) {
        // tmpfs takes whole pages, so less than left may remain: with 4096-byte pages, 8192 bytes
        // free and left at 1000, the writes are 4096 and 3096 bytes and nothing stays free.
        const qint64 step = std::min<qint64>(block.size(), std::max<qint64>(1, freeBytes(path()) - left));
        ok = ::write(fd, block.constData(), size_t(step)) > 0;
    }
    ::close(fd);
    return left > 0 || !ok || freeBytes(path()) == 0;
}

void SmallDisk::empty()
{
    // fillLeaving() has closed the file, so removing it frees the room; an open file would keep
    // its blocks.
    QFile::remove(filePath(QLatin1String(kFiller)));
}
