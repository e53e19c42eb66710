/*
 * Builds the port list by walking the COM numbers in order and joining the COM map, Qt's serial
 * port list and the by-id links on the resolved device path. Numbers without a device are skipped,
 * and details that no source supplies stay empty.
 */
#include "ctl/PortInventory.h"

#include "ComPortMap.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <unistd.h>

namespace {

QString canonical(const QString& path)
{
    // Follows symbolic links, so a comN link and the /dev/ttyUSB0 behind it compare equal. A path
    // that does not exist gives an empty string.
    return QFileInfo(path).canonicalFilePath();
}

QString byIdLink(const QString& target, const QString& byIdDir)
{
    // Serial devices are not regular files, so links to them are listed thanks to QDir::System;
    // QDir::Files alone would miss them.
    const QFileInfoList links =
        QDir(byIdDir).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        if (link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    }
    return {};
}

void describeAdapter(PortEntry& entry, const QList<QSerialPortInfo>& infos, const QString& target)
{
    for (const QSerialPortInfo& info : infos) {
        if (canonical(info.systemLocation()) != target)
            continue;
        // Both IDs are needed; each is padded to four hex digits, so 0x403 and 0x6001 give
        // "0403:6001".
        if (info.hasVendorIdentifier() && info.hasProductIdentifier())
            entry.vidPid = QStringLiteral("%1:%2")
                               .arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                               .arg(info.productIdentifier(), 4, 16, QLatin1Char('0'));
        entry.maker = info.manufacturer();
        entry.serial = info.serialNumber();
        return;
    }
}

} // namespace

QList<PortEntry> listPorts(const ComPortMap& map, const QString& byIdDir)
{
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    QList<PortEntry> entries;
    for (int com = ComPortMap::kFirstPort; com <= ComPortMap::kLastPort; ++com) {
        const QString device = map.devicePath(com);
        if (device.isEmpty())
            continue;
        PortEntry entry;
        entry.com = com;
        entry.device = device;
        const QString target = canonical(device);
        describeAdapter(entry, infos, target);
        entry.byId = byIdLink(target, byIdDir);
        const QByteArray path = QFile::encodeName(device);
        // Tests permission for the real user ID without opening the port, so a port that another
        // program holds can still be marked as one this user may open.
        entry.mayOpen = ::access(path.constData(), R_OK | W_OK) == 0;
        entries << entry;
    }
    return entries;
}
