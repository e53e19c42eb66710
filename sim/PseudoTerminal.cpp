#include "sim/PseudoTerminal.h"

#include "sim/SlaveTermios.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

constexpr qsizetype kReadChunk = 4096;

} // namespace

PseudoTerminal::~PseudoTerminal()
{
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::open(QString* error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = systemError("unlockpt");
        return false;
    }
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        *error = systemError("ptsname");
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // Opening and closing the slave once puts the master into the hung-up state that means "nobody has
    // the port open", which it otherwise only reaches after the first program has come and gone.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) {
        *error = systemError("open slave");
        return false;
    }
    ::close(slave);
    if (!makeSlaveRaw(m_master)) {
        *error = systemError("raw mode");
        return false;
    }
    return true;
}

bool PseudoTerminal::peerOpen() const
{
    pollfd p{m_master, POLLIN, 0};
    return ::poll(&p, 1, 0) >= 0 && (p.revents & POLLHUP) == 0;
}

PseudoTerminal::ReadStatus PseudoTerminal::read(QByteArray& into)
{
    ReadStatus status = ReadStatus::Nothing;
    char buf[kReadChunk];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, qsizetype(n));
            status = ReadStatus::Data;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return status;
        // EIO (or end of file): the slave end is closed and nothing is left.
        return status == ReadStatus::Data ? status : ReadStatus::HungUp;
    }
}

qsizetype PseudoTerminal::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // queue full or slave gone: the rest is lost, as on a wire nobody listens to
    }
    return done;
}

void PseudoTerminal::discardUnread()
{
    // Opened for the moment it takes; a program that holds the slave exclusively keeps it out, and then
    // there is nothing left over from an earlier one anyway.
    const int slave = ::open(QFile::encodeName(m_slavePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0)
        return;
    ::tcflush(slave, TCIFLUSH);
    ::close(slave);
}
