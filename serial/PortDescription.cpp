/*
 * Builds the text for one device: its path first, then what Qt's port list and the by-id links
 * add. Both lookups compare canonical paths, so a device given through a symlink is still found. A
 * fact that is empty adds no line.
 */
#include "serial/PortDescription.h"

#include "serial/ComPortMap.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStringList>

namespace {

// The /dev/serial/by-id link that resolves to the device: it names the adapter, not the order in
// which it was plugged in.
QString byIdName(const QString& devicePath, const QString& byIdDir)
{
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    // A device that does not exist has an empty canonical path, and so has a dangling link;
    // without this test the two would match.
    if (target.isEmpty())
        return {};
    // QDir::System is needed because these links lead to device nodes, which QDir::Files alone
    // leaves out.
    const QFileInfoList links =
        QDir(byIdDir).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        if (link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    }
    return {};
}

QSerialPortInfo infoFor(const QString& devicePath)
{
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (QFileInfo(info.systemLocation()).canonicalFilePath() == target)
            return info;
    }
    // An empty info has empty texts, so describeDevice() adds nothing from it.
    return {};
}

} // namespace

QString describeDevice(const QString& devicePath, const QString& byIdDir)
{
    QStringList lines{devicePath};
    const QSerialPortInfo info = infoFor(devicePath);
    if (!info.description().isEmpty())
        lines << info.description();
    if (!info.manufacturer().isEmpty())
        lines << info.manufacturer();
    if (!info.serialNumber().isEmpty())
        lines << QStringLiteral("S/N ") + info.serialNumber();
    const QString byId = byIdName(devicePath, byIdDir);
    if (!byId.isEmpty())
        lines << byId;
    return lines.join(QLatin1Char('\n'));
}

QString describePort(const ComPortMap& map, int com)
{
    const QString device = map.devicePath(com);
    return device.isEmpty() ? QString() : describeDevice(device);
}
