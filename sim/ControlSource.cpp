/*
 * Reads control lines from one descriptor, stdin or a FIFO, without waiting for a line to be
 * complete. An open function sets m_fd, the caller polls it and calls readLines(), and text after
 * the last newline waits in m_partial for the next read. End of input, or a read error other than
 * EINTR and EAGAIN, sets m_fd to -1.
 */
#include "sim/ControlSource.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kReadChunk = 4096;
constexpr qsizetype kMaxLine = 4096; // a longer line is garbage: it is dropped

} // namespace

ControlSource::~ControlSource()
{
    close();
    if (!m_createdFifo.isEmpty())
        ::unlink(QFile::encodeName(m_createdFifo).constData());
}

void ControlSource::openStdin()
{
    // A background job reading its terminal would be stopped; with SIGTTIN ignored the read fails instead.
    std::signal(SIGTTIN, SIG_IGN);
    m_fd = STDIN_FILENO;
    m_ownFd = false;
}

bool ControlSource::openFifo(const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        if (::mkfifo(name.constData(), 0600) != 0) {
            *error = QStringLiteral("cannot create FIFO %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // Set only when mkfifo() succeeded, so the destructor leaves a FIFO that was already
        // there; set before open(), so a failed open still gets it removed.
        m_createdFifo = path;
    } else if (!S_ISFIFO(st.st_mode)) {
        *error = QStringLiteral("%1 exists and is not a FIFO").arg(path);
        return false;
    }
    m_fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        *error =
            QStringLiteral("cannot open FIFO %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_ownFd = true;
    return true;
}

QStringList ControlSource::readLines()
{
    if (m_fd < 0)
        return {};
    char buf[kReadChunk];
    // One read per readiness: stdin stays blocking (it may be a terminal shared with a shell).
    const ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return {};
    QStringList lines;
    if (n <= 0) {
        // Text left without a newline when the input ends still counts as a last line.
        if (!m_partial.isEmpty())
            lines << QString::fromUtf8(m_partial);
        m_partial.clear();
        close();
        return lines;
    }
    m_partial.append(buf, qsizetype(n));
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        // Decoding waits for the newline, so a UTF-8 character split between two reads comes out
        // whole.
        lines << QString::fromUtf8(m_partial.left(end)).remove(QLatin1Char('\r'));
        m_partial.remove(0, end + 1);
    }
    if (m_partial.size() > kMaxLine)
        m_partial.clear();
    return lines;
}

void ControlSource::close()
{
    // stdin is only forgotten, not closed, as m_ownFd is false for it.
    if (m_fd >= 0 && m_ownFd)
        ::close(m_fd);
    m_fd = -1;
}
