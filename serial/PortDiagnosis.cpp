/*
 * Finds why a serial port cannot be used or answers slowly, by walking the process table and
 * checking access rights and the latency timer. Both diagnose() overloads go through holders() and
 * addFindings(), so holders come before other problems in either result; of the two, only the
 * single-port one may open the device to probe for a lock. The free functions at the end turn the
 * findings into text. Nothing is remembered between calls except the root paths.
 */
#include "serial/PortDiagnosis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// A file that cannot be opened reads like an empty one; callers need no separate error path.
// Trimming removes the newline that ends /proc and sysfs values.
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
    // readlink() writes no terminating zero, so the count n sets the length of the string. A
    // descriptor that was closed meanwhile, or may not be read, gives -1 and so an empty target.
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf - 1);
    return n > 0 ? QFile::decodeName(QByteArray(buf, int(n))) : QString();
#else
    return QFileInfo(path).symLinkTarget();
#endif
}

// The watched devices among a process's open files, each once.
QStringList heldTargets(const QString& fdDir, const QHash<QString, QString>& watched)
{
    QStringList held;
    // The entries are links to device nodes, sockets and the like, so QDir::System is needed to
    // see them. A folder this user may not list gives no entries, and that process is passed over.
    const QStringList fds = QDir(fdDir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& fd : fds) {
        const QString target = linkTarget(fdDir + QLatin1Char('/') + fd);
        // An empty target never matches, because holders() keeps unresolved devices out of the
        // map. The second test counts a process once even if it has two descriptors on the port.
        if (watched.contains(target) && !held.contains(target))
            held << target;
    }
    return held;
}

PortProblem::Kind holderKind(const QString& command)
{
    // The kernel cuts command names to 15 characters; this one has 12 and so arrives whole.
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
    // Without access the open would fail for lack of rights and tell nothing about a lock. The
    // problem added here carries no process, as the holder is unknown.
    if (found.isEmpty() && port.mayOpen && lockedElsewhere(port.device))
        found << PortProblem{PortProblem::Kind::Busy, 0, {}, 0, {}};
    addFindings(port, found);
    return found;
}

QList<QList<PortProblem>> PortDiagnosis::diagnose(const QList<PortInfo>& ports) const
{
    QStringList devices;
    for (const PortInfo& p : ports)
        devices << p.device;
    const QHash<QString, QList<PortProblem>> held = holders(devices);
    QList<QList<PortProblem>> all;
    for (const PortInfo& p : ports) {
        // A port without holders is not in the hash and gets an empty list, so the result keeps
        // one entry per port and portReport() can use one index for both lists.
        QList<PortProblem> found = held.value(p.device);
        addFindings(p, found);
        all << found;
    }
    return all;
}

void PortDiagnosis::addFindings(const PortInfo& port, QList<PortProblem>& found) const
{
    if (const auto p = permission(port))
        found << *p;
    if (const auto l = latency(port))
        found << *l;
}

QList<PortProblem> PortDiagnosis::holders(const QString& device) const
{
    return holders(QStringList{device}).value(device);
}

QHash<QString, QList<PortProblem>> PortDiagnosis::holders(const QStringList& devices) const
{
    QHash<QString, QList<PortProblem>> found;
    QHash<QString, QString> byTarget; // canonical path -> device as given
    for (const QString& device : devices) {
        // Links under /proc name the real node, so a by-id path must first be reduced to, say,
        // /dev/ttyUSB0 to be comparable.
        const QString target = QFileInfo(device).canonicalFilePath();
        if (!target.isEmpty())
            byTarget.insert(target, device);
    }
    if (byTarget.isEmpty())
        return found;
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList entries = QDir(m_roots.proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // Folders such as /proc/sys have no numeric name and are no processes. Our own pid is left
        // out so that a port this program has open is not reported as held.
        if (!numeric || pid == self)
            continue;
        const QString dir = m_roots.proc + QLatin1Char('/') + entry;
        for (const QString& target : heldTargets(dir + QStringLiteral("/fd"), byTarget)) {
            PortProblem p;
            p.pid = pid;
            p.command = readTrimmed(dir + QStringLiteral("/comm"));
            p.kind = holderKind(p.command);
            // The key goes back to the path as the caller spelled it, which is what diagnose()
            // looks up.
            found[byTarget.value(target)] << p;
        }
    }
    return found;
}

bool PortDiagnosis::lockedElsewhere(const QString& device)
{
#ifdef Q_OS_UNIX
    // O_NONBLOCK keeps the open from waiting for a carrier signal; O_NOCTTY keeps the port from
    // becoming this process's controlling terminal.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // A tty in exclusive mode refuses the open with EBUSY. Other errors, such as a device that is
    // gone, do not count as a lock.
    if (fd < 0)
        return errno == EBUSY;
    // Serial programs lock the device (flock, as this tool does); the lock is let go at once.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
#else
    Q_UNUSED(device);
    return false;
#endif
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
    // A port without the attribute gives empty text, which toInt() rejects, so nothing is reported
    // for it. A value of 1 passes as good; 2 or 16 is reported.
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
    // A device that has vanished also has no access, but that is no matter of rights, so the path
    // must still exist.
    if (port.mayOpen || port.device.isEmpty() || !QFileInfo::exists(port.device))
        return std::nullopt;
    PortProblem p;
    p.kind = PortProblem::Kind::Permission;
    return p;
}

QStringList holderMonitorLines(const PortInfo& port, const PortDiagnosis& diagnosis)
{
    QStringList lines;
    // The single-port overload is used here, so a lock whose owner cannot be seen is also found.
    for (const PortProblem& p : diagnosis.diagnose(port)) {
        if (p.kind == PortProblem::Kind::Busy || p.kind == PortProblem::Kind::ModemManager ||
            p.kind == PortProblem::Kind::Braille)
            lines << monitorText(port, p);
    }
    return lines;
}

QStringList portReport(const QList<PortInfo>& ports, const PortDiagnosis& diagnosis)
{
    const QList<QList<PortProblem>> problems = diagnosis.diagnose(ports);
    QStringList lines;
    for (qsizetype i = 0; i < ports.size(); ++i) {
        lines << portLine(ports[i]);
        for (const PortProblem& p : problems[i])
            lines << QStringLiteral("  ") + problemLine(ports[i], p);
    }
    return lines;
}
