/*
 * Opens the device on construction and closes it on destruction; O_CLOEXEC keeps programs started
 * meanwhile from inheriting the descriptor.
 */
#include "bench/HeldLine.h"

#include <QFile>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

HeldLine::HeldLine(const QString& device)
    : m_fd(::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
{
}

HeldLine::~HeldLine()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void HeldLine::clearExclusive() const
{
    if (m_fd >= 0)
        ::ioctl(m_fd, TIOCNXCL);
}
