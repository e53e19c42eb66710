#include "ComPortMap.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

namespace {

struct DeviceRange {
    int firstCom;
    int lastCom;
    const char* prefix;
};

constexpr DeviceRange kLinuxRanges[] = {
    {1, 8, "/dev/ttyUSB"},
    {9, 16, "/dev/ttyACM"},
    {17, 100, "/dev/ttyS"},
};

} // namespace

QString ComPortMap::defaultOverrideDir()
{
    const QString fromEnv = qEnvironmentVariable("KT70_PORT_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/kt70tool/ports");
}

ComPortMap::ComPortMap(QString overrideDir) : m_overrideDir(std::move(overrideDir)) {}

QString ComPortMap::overrideLink(int com) const
{
    return m_overrideDir + QStringLiteral("/com%1").arg(com);
}

QString ComPortMap::defaultDevice(int com)
{
#ifdef Q_OS_WIN
    return (com >= kFirstPort && com <= kLastPort) ? QStringLiteral("COM%1").arg(com) : QString();
#else
    for (const DeviceRange& r : kLinuxRanges) {
        if (com >= r.firstCom && com <= r.lastCom)
            return QLatin1String(r.prefix) + QString::number(com - r.firstCom);
    }
    return {};
#endif
}

QString ComPortMap::devicePath(int com) const
{
    if (com < kFirstPort || com > kLastPort)
        return {};
    if (!m_overrideDir.isEmpty()) {
        const QFileInfo link(overrideLink(com));
        if (link.isSymLink())
            return link.symLinkTarget();
    }
    const QString device = defaultDevice(com);
#ifndef Q_OS_WIN
    if (!QFileInfo::exists(device))
        return {};
#endif
    return device;
}
