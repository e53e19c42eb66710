/*
 * Resolves a COM number to a device path. devicePath() asks three sources in turn: the moves held
 * in this object, a symlink in the override directory, then the platform's default name; the first
 * that applies decides. Only the default name is checked further, for being present and not
 * already taken by a move.
 */
#include "serial/ComPortMap.h"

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

ComPortMap::ComPortMap(QString overrideDir, QString devRoot)
    : m_overrideDir(std::move(overrideDir)), m_devRoot(std::move(devRoot))
{
}

void ComPortMap::moveTo(int com, const QString& device)
{
    // Numbers outside the range are dropped without a word; a second move of the same number
    // replaces the first.
    if (com >= kFirstPort && com <= kLastPort)
        m_moved.insert(com, device);
}

bool ComPortMap::takenByMove(const QString& device) const
{
    // Canonical paths are compared, so a move to a by-id link also takes the ttyUSB node it
    // resolves to.
    const QString target = QFileInfo(device).canonicalFilePath();
    for (const QString& moved : m_moved) {
        if (QFileInfo(moved).canonicalFilePath() == target)
            return true;
    }
    return false;
}

QString ComPortMap::defaultDeviceHere(int com) const
{
    const QString device = defaultDevice(com);
#ifndef Q_OS_WIN
    const QLatin1String dev("/dev");
    // With a root of /tmp/t, /dev/ttyACM0 becomes /tmp/t/ttyACM0.
    if (m_devRoot != dev && device.startsWith(dev))
        return m_devRoot + device.mid(dev.size());
#endif
    return device;
}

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
        // COM10 lies in 9 to 16 and gives /dev/ttyACM1, since 10 - 9 = 1.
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
    if (const auto moved = m_moved.constFind(com); moved != m_moved.constEnd())
        return *moved;
    if (!m_overrideDir.isEmpty()) {
        const QFileInfo link(overrideLink(com));
        // A link counts even when its target is absent; a plain file of that name does not.
        if (link.isSymLink())
            return link.symLinkTarget();
    }
    const QString device = defaultDeviceHere(com);
#ifndef Q_OS_WIN
    if (!QFileInfo::exists(device))
        return {};
#endif
    if (!m_moved.isEmpty() && takenByMove(device))
        return {};
    return device;
}
