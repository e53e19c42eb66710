#include "bench/ProcessUsage.h"

#include <QFile>

#include <sys/resource.h>

namespace {

qint64 toUs(const timeval& t)
{
    return qint64(t.tv_sec) * 1'000'000 + t.tv_usec;
}

// A "Name:   1234 kB" field of /proc/self/status; 0 where there is none.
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
