#include "device/PosixSerialLine.h"

#include "device/DeviceKind.h"
#include "device/ExclusiveUse.h"
#include "device/PosixTermios.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace {

using K = Outcome::Kind;

K openFailure(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return K::PermissionDenied;
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return K::PortMissing;
    case EBUSY:
        return K::PortBusy;
    default:
        return K::OpenFailed;
    }
}

// A device that went away (unplugged, the far end of a pseudo-terminal closed).
bool isGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

// A hung-up terminal reads as empty, not as an error: poll says so.
bool hungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Programs on QSerialPort (and minicom) take a UUCP lock file rather than the advisory lock. Their
// lock is honoured by reading it; writing one of our own would cost a flush to disk at every open.
QString lockFileName(const QString& path)
{
    QString name = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
    return QStringLiteral("LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

bool lockedByLiveProcess(const QString& lockPath)
{
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 pid = file.readLine(32).trimmed().toLongLong();
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool heldByLockFile(const QString& device)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    for (const QString& path : {device, canonical}) {
        for (const char* dir : {"/run/lock", "/var/lock"}) {
            if (!path.isEmpty() &&
                lockedByLiveProcess(QLatin1String(dir) + QLatin1Char('/') + lockFileName(path)))
                return true;
        }
    }
    return false;
}

bool waitWritable(int fd)
{
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, PosixSerialLine::kWriteTimeoutMs) == 1 && (p.revents & POLLOUT);
}

} // namespace

PosixSerialLine::PosixSerialLine(ComPortMap map, QObject* parent) : Line(parent), m_map(std::move(map)) {}

PosixSerialLine::~PosixSerialLine()
{
    close();
}

QString PosixSerialLine::devicePath(const QString& port) const
{
    static const QRegularExpression comName(QStringLiteral("^COM([0-9]+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = comName.match(port.trimmed());
    return m.hasMatch() ? m_map.devicePath(m.captured(1).toInt()) : port.trimmed();
}

Outcome PosixSerialLine::open(const PortSettings& settings)
{
    // The same port with other settings (a rate sweep, a module moved to a new rate): set them on it.
    if (isOpen() && settings.port == m_settings.port && !m_lost) {
        if (!setRawLine(m_fd, settings))
            return Outcome::of(K::UnsupportedRate);
        m_settings = settings;
        return Outcome::of(K::Ok);
    }
    close();
    const QString device = devicePath(settings.port);
    if (device.isEmpty() || !QFileInfo::exists(device))
        return Outcome::of(K::PortMissing);
    if (!isCharacterDevice(device))
        return Outcome::of(K::NotSerialPort);
    if (heldByLockFile(device))
        return Outcome::of(K::PortBusy);
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Outcome::of(openFailure(errno));
    if (!isTerminal(fd)) {
        ::close(fd);
        return Outcome::of(K::NotSerialPort);
    }
    // The same advisory lock as the window's serial backend, then no other opener of the terminal.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !ExclusiveUse::take(fd)) {
        ::close(fd);
        return Outcome::of(K::PortBusy);
    }
    if (!setRawLine(fd, settings)) {
        ExclusiveUse::release(fd);
        ::close(fd);
        return Outcome::of(K::UnsupportedRate);
    }
    flushInput(fd);
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PosixSerialLine::onReadable);
    m_settings = settings;
    m_lost = false;
    m_input.clear();
    return Outcome::of(K::Ok);
}

void PosixSerialLine::close()
{
    m_notifier.reset();
    if (m_fd >= 0) {
        ExclusiveUse::release(m_fd);
        ::close(m_fd);
    }
    m_fd = -1;
    m_input.clear();
}

Outcome PosixSerialLine::write(const QByteArray& bytes)
{
    if (m_lost)
        return Outcome::of(K::PortLost);
    if (!isOpen())
        return Outcome::of(K::NotOpen);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(m_fd))
            continue;
        if (n < 0 && isGone(errno)) {
            loseDevice();
            return Outcome::of(K::PortLost);
        }
        return Outcome::of(K::WriteFailed);
    }
    return Outcome::of(K::Ok);
}

bool PosixSerialLine::drain()
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0) {
            m_input.append(chunk, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A terminal in non-blocking mode reads 0 or EAGAIN when it is empty; EIO, or 0 with a hang-up,
        // when its far end is gone.
        return !(n < 0 && isGone(errno)) && !hungUp(m_fd);
    }
}

QByteArray PosixSerialLine::readAll()
{
    if (isOpen() && !drain())
        loseDevice();
    return std::exchange(m_input, QByteArray());
}

void PosixSerialLine::discardInput()
{
    if (!isOpen())
        return;
    flushInput(m_fd);
    if (!drain())
        loseDevice();
    m_input.clear();
}

void PosixSerialLine::onReadable()
{
    if (!drain())
        return loseDevice();
    if (!m_input.isEmpty())
        emit readyRead();
}

// Reported once; the descriptor is closed so that the event loop stops waking for it.
void PosixSerialLine::loseDevice()
{
    if (m_lost)
        return;
    m_lost = true;
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    if (m_fd >= 0) {
        ExclusiveUse::release(m_fd);
        ::close(m_fd);
    }
    m_fd = -1;
    emit lost();
}
