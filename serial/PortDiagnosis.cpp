#include "PortDiagnosis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QString readTrimmed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString linkTarget(const QString& path)
{
#ifdef Q_OS_UNIX
    char buf[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf - 1);
    return n > 0 ? QFile::decodeName(QByteArray(buf, int(n))) : QString();
#else
    return QFileInfo(path).symLinkTarget();
#endif
}

bool holds(const QString& fdDir, const QString& target)
{
    const QStringList fds = QDir(fdDir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& fd : fds) {
        if (linkTarget(fdDir + QLatin1Char('/') + fd) == target)
            return true;
    }
    return false;
}

PortProblem::Kind holderKind(const QString& command)
{
    if (command == QLatin1String("ModemManager"))
        return PortProblem::Kind::ModemManager;
    if (command.startsWith(QLatin1String("brltty")))
        return PortProblem::Kind::Braille;
    return PortProblem::Kind::Busy;
}

} // namespace

PortDiagnosis::PortDiagnosis(SystemRoots roots) : m_roots(std::move(roots)) {}

QList<PortProblem> PortDiagnosis::diagnose(const PortInfo& port) const
{
    QList<PortProblem> found = holders(port.device);
    if (const auto p = permission(port))
        found << *p;
    if (const auto l = latency(port))
        found << *l;
    return found;
}

QList<PortProblem> PortDiagnosis::holders(const QString& device) const
{
    QList<PortProblem> found;
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return found;
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList entries = QDir(m_roots.proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QString dir = m_roots.proc + QLatin1Char('/') + entry;
        if (!holds(dir + QStringLiteral("/fd"), target))
            continue;
        PortProblem p;
        p.pid = pid;
        p.command = readTrimmed(dir + QStringLiteral("/comm"));
        p.kind = holderKind(p.command);
        found << p;
    }
    return found;
}

// An FTDI chip sends what it has received once its buffer is full or its latency timer runs out, so a
// reply shorter than a USB packet waits for the timer: 16 ms by default, for every request.
std::optional<PortProblem> PortDiagnosis::latency(const PortInfo& port) const
{
    if (port.tty.isEmpty())
        return std::nullopt;
    const QString file = m_roots.sys + QStringLiteral("/bus/usb-serial/devices/") + port.tty +
                         QStringLiteral("/latency_timer");
    bool ok = false;
    const int ms = readTrimmed(file).toInt(&ok);
    if (!ok || ms <= kBestLatencyMs)
        return std::nullopt;
    PortProblem p;
    p.kind = PortProblem::Kind::LatencyTimer;
    p.latencyMs = ms;
    // The command must name the real attribute even when a test tree stands in for /sys.
    p.latencyFile =
        QStringLiteral("/sys/bus/usb-serial/devices/") + port.tty + QStringLiteral("/latency_timer");
    return p;
}

std::optional<PortProblem> PortDiagnosis::permission(const PortInfo& port) const
{
    if (port.mayOpen || port.device.isEmpty() || !QFileInfo::exists(port.device))
        return std::nullopt;
    PortProblem p;
    p.kind = PortProblem::Kind::Permission;
    return p;
}
