/*
 * Builds a PortInfo for each COM number that leads to an existing device. scan() runs identify()
 * over the whole range; identify() gets the path from the map and leaves the rest to
 * identifyDevice(). There the order matters: the tty name is the key to the USB facts in sysfs,
 * and Qt's port list is a fallback that depends on what sysfs gave. Nothing is cached, so each
 * call shows the system as it is at that moment.
 */
#include "serial/PortInventory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Bounds the walk in ttyName(), so that links pointing at each other cannot keep it going forever.
constexpr int kMaxLinkSteps = 8;

// An attribute that is absent reads as empty text, as many adapters have no serial number or
// maker; trimming removes the newline sysfs adds.
QString readAttribute(const QString& dir, const char* name)
{
    QFile file(dir + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

quint16 hexAttribute(const QString& dir, const char* name)
{
    bool ok = false;
    // The ids are bare hex text: "0403" becomes 0x0403, which is 1027. Text that does not parse or
    // needs more than 16 bits gives 0, the value for unknown.
    const uint v = readAttribute(dir, name).toUInt(&ok, 16);
    return ok && v <= 0xFFFF ? quint16(v) : 0;
}

// Links in a /dev/serial folder that resolve to the same device.
QStringList linksTo(const QString& folder, const QString& target)
{
    QStringList found;
    // Sorting by name makes the choice of the first by-path link in readUdevLinks() repeatable.
    // QDir::System is needed to list links that lead to device nodes.
    const QFileInfoList links =
        QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        if (link.canonicalFilePath() == target)
            found << link.absoluteFilePath();
    }
    return found;
}

bool accessible(const QString& device)
{
#ifdef Q_OS_UNIX
    // access() tests the rights of the real user without opening the device, so the port's control
    // lines stay as they are.
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0;
#else
    return QFileInfo::exists(device);
#endif
}

} // namespace

PortInventory::PortInventory(const ComPortMap& map, SystemRoots roots) : m_map(map), m_roots(std::move(roots))
{
}

QList<PortInfo> PortInventory::scan() const
{
    QList<PortInfo> ports;
    for (int com = ComPortMap::kFirstPort; com <= ComPortMap::kLastPort; ++com) {
        PortInfo info = identify(com);
        if (!info.device.isEmpty())
            ports << std::move(info);
    }
    return ports;
}

PortInfo PortInventory::identify(int com) const
{
    const QString device = m_map.devicePath(com);
    // The map may give a moved or linked path whose device is unplugged, so existence is checked
    // here too.
    if (device.isEmpty() || !QFileInfo::exists(device))
        return {};
    PortInfo info = identifyDevice(device);
    info.com = com;
    return info;
}

PortInfo PortInventory::identifyDevice(const QString& device) const
{
    PortInfo info;
    info.device = device;
    info.mayOpen = accessible(device);
    info.tty = ttyName(device);
    if (!info.tty.isEmpty())
        readUsb(info.tty, info);
    readUdevLinks(info);
    // Qt's port list costs tens of milliseconds: asked only for a USB tty whose identity sysfs did not give.
    if (m_roots.real() && info.vendorId == 0 && onUsbBus(info.tty))
        fillFromQt(info);
    return info;
}

QString PortInventory::ttyName(const QString& device) const
{
    const QString classDir = m_roots.sys + QStringLiteral("/class/tty/");
    QString path = device;
    for (int step = 0; step < kMaxLinkSteps && !path.isEmpty(); ++step) {
        // The name is tested before the link is followed: com3 -> by-id/x -> ttyUSB0 is found in
        // the third step, when sysfs knows the name.
        const QFileInfo fi(path);
        if (QFileInfo::exists(classDir + fi.fileName()))
            return fi.fileName();
        if (!fi.isSymLink())
            break;
        path = fi.symLinkTarget();
    }
    return {};
}

bool PortInventory::onUsbBus(const QString& tty) const
{
    if (tty.isEmpty())
        return false;
    const QString device = m_roots.sys + QStringLiteral("/class/tty/") + tty + QStringLiteral("/device");
    // The link resolves to the place on the bus, such as .../usb1/1-2/1-2:1.0/ttyUSB0, so the path
    // shows USB even where no vendor id could be read.
    return QFileInfo(device).canonicalFilePath().contains(QLatin1String("/usb"));
}

// sysfs puts the tty below the USB interface, and the interface below the USB device that carries
// the identity (idVendor, serial); the device's folder name is its place on the bus.
void PortInventory::readUsb(const QString& tty, PortInfo& info) const
{
    const QString ttyDir = m_roots.sys + QStringLiteral("/class/tty/") + tty + QStringLiteral("/device");
    // The driver link leads to a folder named after the driver; without the link the name stays
    // empty.
    info.driver = QFileInfo(QFileInfo(ttyDir + QStringLiteral("/driver")).canonicalFilePath()).fileName();
    // The starting folder is canonical, so the root must be too, or the prefix test in the loop
    // would fail.
    const QString sysRoot = QFileInfo(m_roots.sys).canonicalFilePath();
    QDir dir(QFileInfo(ttyDir).canonicalFilePath());
    // From ttyUSB0 the walk climbs through the interface 1-2:1.0 to the device 1-2. An on-board
    // port reaches the root without a match and keeps its empty USB fields.
    while (!dir.path().isEmpty() && dir.path() != sysRoot && dir.path().startsWith(sysRoot)) {
        // The nearest folder with an idVendor has to win, because hubs further up carry ids of
        // their own.
        if (QFileInfo::exists(dir.filePath(QStringLiteral("idVendor")))) {
            const QString usb = dir.path();
            info.vendorId = hexAttribute(usb, "idVendor");
            info.productId = hexAttribute(usb, "idProduct");
            info.manufacturer = readAttribute(usb, "manufacturer");
            info.product = readAttribute(usb, "product");
            info.serialNumber = readAttribute(usb, "serial");
            info.usbPath = dir.dirName();
            return;
        }
        if (!dir.cdUp())
            return;
    }
}

void PortInventory::readUdevLinks(PortInfo& info) const
{
    const QString target = QFileInfo(info.device).canonicalFilePath();
    // Dangling links have an empty canonical path as well and would all match a device that has
    // vanished.
    if (target.isEmpty())
        return;
    info.byIdNames = linksTo(m_roots.dev + QStringLiteral("/serial/by-id"), target);
    const QStringList byPath = linksTo(m_roots.dev + QStringLiteral("/serial/by-path"), target);
    if (!byPath.isEmpty())
        info.byPathName = byPath.first();
}

// Qt reads udev's database where sysfs alone says nothing (some drivers hide their USB parent).
void PortInventory::fillFromQt(PortInfo& info) const
{
    if (info.vendorId != 0)
        return;
    const QString target = QFileInfo(info.device).canonicalFilePath();
    for (const QSerialPortInfo& qt : QSerialPortInfo::availablePorts()) {
        if (QFileInfo(qt.systemLocation()).canonicalFilePath() != target)
            continue;
        // Qt's description takes the place of the product name. The USB path is not set here, so
        // such an adapter can be recognised later only by its serial number, unless sysfs gave a
        // path.
        info.manufacturer = qt.manufacturer();
        info.product = qt.description();
        info.serialNumber = qt.serialNumber();
        // Without an identifier the field keeps 0, which the rest of the code reads as unknown.
        if (qt.hasVendorIdentifier())
            info.vendorId = qt.vendorIdentifier();
        if (qt.hasProductIdentifier())
            info.productId = qt.productIdentifier();
        return;
    }
}

QStringList portLines(const QList<PortInfo>& ports)
{
    QStringList lines;
    for (const PortInfo& p : ports)
        lines << portLine(p);
    return lines;
}
