/*
 * Opens a pseudo-terminal master, keeps the path of its slave and moves bytes over the
 * non-blocking master; after a failed set-up or closeMaster() the descriptor is -1.
 */
#include "tests/support/PtyPair.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return;
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        closeMaster();
        return;
    }
    m_slave = QString::fromLocal8Bit(::ptsname(m_master));
}

PtyPair::~PtyPair()
{
    closeMaster();
}

void PtyPair::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void PtyPair::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    // One write() may take only a part, so done marks where the next one begins; a full buffer
    // (EAGAIN) is tried again.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EAGAIN)
            return;
        if (n > 0)
            done += n;
    }
}

// May return more than count bytes, since each read takes up to 256. Once the last slave
// descriptor is closed, read() fails with EIO and what came so far is returned without waiting
// further.
QByteArray PtyPair::read(int count, int timeoutMs)
{
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    while (out.size() < count && !deadline.hasExpired()) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0)
            out.append(buf, n);
        else if (n < 0 && errno != EAGAIN)
            break;
    }
    return out;
}
