#include "ProcessUsage.h"

#include <QFile>

#include <sys/resource.h>

namespace {

qint64 toUs(const timeval& t)
{
    return qint64(t.tv_sec) * 1'000'000 + t.tv_usec;
}

// VmRSS from /proc/self/status, in kB; 0 where there is no such file.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

ProcessUsage ProcessUsage::now()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    ProcessUsage result;
    result.cpuUs = toUs(usage.ru_utime) + toUs(usage.ru_stime);
    result.peakRssKb = usage.ru_maxrss; // kB on Linux
    result.rssKb = residentKb();
    return result;
}
