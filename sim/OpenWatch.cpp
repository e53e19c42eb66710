/*
 * Keeps an inotify descriptor that turns readable when the device is opened; drain() empties it
 * with non-blocking reads and does nothing when it is -1.
 */
#include "sim/OpenWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

OpenWatch::OpenWatch(const QString& devicePath)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0 && ::inotify_add_watch(m_fd, devicePath.toLocal8Bit().constData(), IN_OPEN) < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

OpenWatch::~OpenWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void OpenWatch::drain()
{
    alignas(inotify_event) char buf[4096];
    while (m_fd >= 0 && ::read(m_fd, buf, sizeof buf) > 0) {
    }
}
