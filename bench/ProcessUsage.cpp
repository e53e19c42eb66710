#include "bench/ProcessUsage.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <sys/resource.h>
#include <unistd.h>

namespace {

qint64 toUs(const timeval& t)
{
    return qint64(t.tv_sec) * 1'000'000 + t.tv_usec;
}

// A "Name:   1234 kB" field of /proc/<pid>/status; 0 where there is none.
qint64 statusKb(const QByteArray& status, const QByteArray& name)
{
    const qsizetype at = status.indexOf("\n" + name + ":");
    if (at < 0)
        return 0;
    const qsizetype end = status.indexOf('\n', at + 1);
    return status.mid(at + name.size() + 2, end - at - name.size() - 2)
        .trimmed()
        .split(' ')
        .value(0)
        .toLongLong();
}

} // namespace

ProcessUsage ProcessUsage::now()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    ProcessUsage result;
    result.cpuUs = toUs(usage.ru_utime) + toUs(usage.ru_stime);
    QFile file(QStringLiteral("/proc/self/status"));
    // VmHWM counts the resident set as it is now, unlike ru_maxrss, which the kernel updates lazily.
    const QByteArray status = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    result.rssKb = statusKb(status, "VmRSS");
    result.peakRssKb = status.isEmpty() ? usage.ru_maxrss : statusKb(status, "VmHWM");
    return result;
}

bool ProcessUsage::sample(qint64 pid, ProcessUsage& usage)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
        return false;
    // After the command name in parentheses: state is field 3, utime 14, stime 15.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    constexpr int kUtime = 14 - 3, kStime = 15 - 3;
    const QByteArray memory = status.readAll();
    // A process that has ended but not been reaped has given its memory back: keep the last sample.
    if (fields.size() <= kStime || memory.isEmpty() || fields[0] == "Z" || statusKb(memory, "VmRSS") == 0)
        return false;
    const qint64 ticks = fields[kUtime].toLongLong() + fields[kStime].toLongLong();
    usage.cpuUs = ticks * 1'000'000 / ::sysconf(_SC_CLK_TCK);
    usage.rssKb = statusKb(memory, "VmRSS");
    usage.peakRssKb = statusKb(memory, "VmHWM");
    return true;
}
