/*
 * Writes output to a path along one of two routes, chosen by what the path names now: a QSaveFile
 * that replaces the target at commit, or a raw non-blocking descriptor written in place. The order
 * is open(), write() as often as needed, then commit(); without commit() a regular target keeps
 * its old content. The first failed write is remembered, so later writes and the commit refuse
 * too. The append route borrows the same classification and stream opening but hands the
 * descriptor to the caller.
 */
#include "fileio/OutputFile.h"

#include "fileio/SystemReason.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Names in /dev and /proc (/dev/stdout is /proc/self/fd/1) stand for what is open there, even when
// that is a regular file: a shell's "> file" is written, not replaced.
bool namesAnOpenFile(const QString& path)
{
    // Cleaning works on the text alone: "/dev/../tmp/x" becomes "/tmp/x" and does not count, while
    // a link elsewhere that points into /dev is not followed here.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    return clean.startsWith(QLatin1String("/dev/")) || clean.startsWith(QLatin1String("/proc/"));
}

} // namespace

OutputFile::OutputFile(QString path) : m_path(std::move(path)) {}

OutputFile::~OutputFile()
{
    if (m_file)
        m_file->cancelWriting();
    if (m_fd >= 0)
        ::close(m_fd);
}

OutputFile::Kind OutputFile::kindOf(const QString& path, QString* why)
{
    const auto refused = [why](const char* reason) {
        if (why)
            *why = QLatin1String(reason);
        return Kind::Refused;
    };
    if (path.isEmpty())
        return refused("no file named");
    struct stat info {};
    // stat() follows links, so a link to a device is judged as the device. Whatever makes it fail,
    // the path still gets a kind, and the later open reports the reason.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return namesAnOpenFile(path) ? Kind::Stream : Kind::Regular; // a stream fails at open with why
    if (S_ISDIR(info.st_mode))
        return refused("it is a folder");
    if (S_ISBLK(info.st_mode))
        return refused("it is a disk device");
    if (S_ISSOCK(info.st_mode))
        return refused("it is a socket");
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || namesAnOpenFile(path))
        return Kind::Stream;
    return Kind::Regular;
}

bool OutputFile::save(const QString& path, const QByteArray& bytes, QString* error)
{
    OutputFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.error();
    return false;
}

int OutputFile::openForAppend(const QString& path, QString* reason, Failure* failure)
{
    OutputFile probe(path);
    // The reason for a refusal goes straight into the probe, so all three kinds leave it in
    // m_reason for the shared exit below.
    probe.m_kind = kindOf(path, &probe.m_reason);
    int fd = -1;
    if (probe.m_kind == Kind::Stream && probe.openStream()) {
        // Taken out of the probe so that its destructor does not close it; the caller owns it from
        // here. It is still non-blocking, so a write to it can return EAGAIN.
        fd = std::exchange(probe.m_fd, -1);
    } else if (probe.m_kind == Kind::Regular) {
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            probe.fail(SystemReason::of(errno), Failure::Open);
    } else if (probe.m_kind == Kind::Refused) {
        probe.m_failure = Failure::Open;
    }
    if (fd < 0) {
        if (reason)
            *reason = probe.m_reason;
        if (failure)
            *failure = probe.m_failure;
    }
    return fd;
}

bool OutputFile::open()
{
    if (m_open)
        return true;
    QString why;
    m_kind = kindOf(m_path, &why);
    switch (m_kind) {
    case Kind::Refused:
        return fail(why, Failure::Open);
    case Kind::Stream:
        return openStream();
    case Kind::Regular:
        break;
    }
    m_file = std::make_unique<QSaveFile>(m_path);
    // Cleared so that an errno left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString reason = SystemReason::of(*m_file, errno);
        m_file.reset();
        return fail(reason, Failure::Open);
    }
    m_open = true;
    return true;
}

bool OutputFile::openStream()
{
    // O_NONBLOCK makes a FIFO without a reader fail with ENXIO instead of waiting for one. It
    // stays set afterwards, and the stall limit in writeStream() depends on it.
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return fail(error == ENXIO ? QStringLiteral("it is a FIFO and no program is reading it")
                                   : SystemReason::of(error),
                    Failure::Open);
    }
    // Writes nothing, yet fails as a write would where a device takes nothing at all.
    if (::write(fd, "", 0) < 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        return fail(SystemReason::of(error));
    }
    m_fd = fd;
    m_open = true;
    return true;
}

bool OutputFile::write(const QByteArray& bytes)
{
    if (m_failure != Failure::None)
        return false;
    if (!m_open)
        return fail(QStringLiteral("it is not open"), Failure::Open);
    if (m_kind == Kind::Stream)
        return writeStream(bytes);
    errno = 0;
    if (m_file->write(bytes) != bytes.size())
        return fail(SystemReason::of(*m_file, errno));
    return true;
}

bool OutputFile::writeStream(const QByteArray& bytes)
{
    // Runs only while no byte goes out: each partial write invalidates it, so a slow reader that
    // keeps taking something is never cut off, however long the whole takes.
    QElapsedTimer stalled;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            stalled.invalidate();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return fail(SystemReason::of(errno));
        // A reader that stopped reading must not keep a stop request from ending the command.
        if (!stalled.isValid())
            stalled.start();
        // After 2000 ms without progress, 3000 ms of the 5000 remain, and poll() waits no longer
        // than that.
        const qint64 left = kStallLimit.count() - stalled.elapsed();
        if (left <= 0)
            return fail(QStringLiteral("nothing was read from it for %1 s").arg(kStallLimit.count() / 1000));
        // The result of poll() is not needed: on readiness, timeout or a signal the loop tries the
        // write again, and that or the time left decides.
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, int(left));
    }
    return true;
}

bool OutputFile::commit()
{
    if (m_failure != Failure::None)
        return false;
    if (!m_open)
        return fail(QStringLiteral("it is not open"), Failure::Open);
    m_open = false;
    if (m_kind == Kind::Stream) {
        // Given up before close(), so the destructor cannot close the same number again, even when
        // close() reports an error.
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0)
            return fail(SystemReason::of(errno));
        return true;
    }
    errno = 0;
    const bool committed = m_file->commit();
    // Read before the reset below destroys the object that holds the error text.
    const QString reason = committed ? QString() : SystemReason::of(*m_file, errno);
    m_file.reset();
    return committed || fail(reason);
}

bool OutputFile::fail(const QString& reason, Failure failure)
{
    m_failure = failure;
    m_reason = reason;
    m_error = QStringLiteral("cannot write %1: %2").arg(m_path, reason);
    return false;
}
