/*
 * Builds a folder tree that code given roots() can read in place of the system's own. Plugging an
 * adapter writes its USB attributes, the sysfs links that lead from the tty name to them, and the
 * /dev entries; unplugging works out the same paths again and removes them. Both therefore need an
 * adapter with the same tty, USB path and identity strings.
 */
#include "tests/support/FakePortTree.h"

#include <QDir>
#include <QFile>

namespace {

void writeFile(const QString& path, const QString& text)
{
    // Opening a file for writing does not create its folders, so they have to exist first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8() + '\n');
}

void link(const QString& target, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    // QFile::link() does not replace an existing file, so an older link is removed first. Plugging
    // the same adapter again can thus point its tty at another target.
    QFile::remove(path);
    QFile::link(target, path);
}

QString hex4(quint16 v)
{
    // Pads to four lowercase hex digits, as sysfs shows the IDs: 0x0403 becomes "0403".
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0'));
}

} // namespace

FakePortTree::FakePortTree()
{
    for (const char* sub : {"dev/serial/by-id", "dev/serial/by-path", "sys/class/tty", "proc", "ports"})
        QDir(m_dir.path()).mkpath(QLatin1String(sub));
}

SystemRoots FakePortTree::roots() const
{
    return {dev(), m_dir.path() + QStringLiteral("/sys"), m_dir.path() + QStringLiteral("/proc")};
}

QString FakePortTree::usbDir(const Adapter& a) const
{
    return m_dir.path() + QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/") + a.usbPath;
}

QString FakePortTree::byIdName(const Adapter& a) const
{
    // The default adapter gives usb-FTDI_FT232R_USB_UART; a serial number, if there is one,
    // follows after another underscore.
    QString name = QStringLiteral("usb-%1_%2")
                       .arg(a.manufacturer, a.product)
                       .replace(QLatin1Char(' '), QLatin1Char('_'));
    if (!a.serialNumber.isEmpty())
        name += QLatin1Char('_') + a.serialNumber;
    return dev() + QStringLiteral("/serial/by-id/") + name + QStringLiteral("-if00-port0");
}

QString FakePortTree::byPathName(const Adapter& a) const
{
    // mid(2) drops the bus number and dash, which must be two characters: "1-2" leaves "2" and the
    // name ends in usb-0:2:1.0-port0.
    return dev() + QStringLiteral("/serial/by-path/pci-0000:00:14.0-usb-0:") + a.usbPath.mid(2) +
           QStringLiteral(":1.0-port0");
}

QString FakePortTree::plug(const Adapter& a)
{
    const QString usb = usbDir(a);
    writeFile(usb + QStringLiteral("/idVendor"), hex4(a.vendorId));
    writeFile(usb + QStringLiteral("/idProduct"), hex4(a.productId));
    writeFile(usb + QStringLiteral("/manufacturer"), a.manufacturer);
    writeFile(usb + QStringLiteral("/product"), a.product);
    if (!a.serialNumber.isEmpty())
        writeFile(usb + QStringLiteral("/serial"), a.serialNumber);
    // For the default adapter this ends in usb1/1-2/1-2:1.0/ttyUSB0, so whoever follows the tty's
    // device link finds idVendor and idProduct two levels up.
    const QString ttyDevice = usb + QLatin1Char('/') + a.usbPath + QStringLiteral(":1.0/") + a.tty;
    QDir().mkpath(ttyDevice);
    const QString sys = m_dir.path() + QStringLiteral("/sys");
    const QString driverDir = sys + QStringLiteral("/bus/usb-serial/drivers/") + a.driver;
    QDir().mkpath(driverDir);
    link(driverDir, ttyDevice + QStringLiteral("/driver"));
    link(ttyDevice, sys + QStringLiteral("/class/tty/") + a.tty + QStringLiteral("/device"));
    if (a.latencyMs >= 0)
        writeFile(sys + QStringLiteral("/bus/usb-serial/devices/") + a.tty + QStringLiteral("/latency_timer"),
                  QString::number(a.latencyMs));
    link(a.target, dev() + QLatin1Char('/') + a.tty);
    // udev's links are relative, as on a real system.
    link(QStringLiteral("../../") + a.tty, byIdName(a));
    link(QStringLiteral("../../") + a.tty, byPathName(a));
    return byIdName(a);
}

void FakePortTree::unplug(const Adapter& a)
{
    // Only the links go; the device they lead to stays. The driver's folder is also kept, since
    // other adapters may share it.
    QFile::remove(byIdName(a));
    QFile::remove(byPathName(a));
    QFile::remove(dev() + QLatin1Char('/') + a.tty);
    const QString sys = m_dir.path() + QStringLiteral("/sys");
    QDir(sys + QStringLiteral("/class/tty/") + a.tty).removeRecursively();
    QDir(sys + QStringLiteral("/bus/usb-serial/devices/") + a.tty).removeRecursively();
    QDir(usbDir(a)).removeRecursively();
}

void FakePortTree::addProcess(qint64 pid, const QString& command, const QString& device)
{
    const QString dir = m_dir.path() + QStringLiteral("/proc/") + QString::number(pid);
    writeFile(dir + QStringLiteral("/comm"), command);
    // A descriptor that is not a serial device, so a search through fd has to look past it to
    // reach number 3.
    link(QStringLiteral("pipe:[4026]"), dir + QStringLiteral("/fd/0"));
    link(device, dir + QStringLiteral("/fd/3"));
}
