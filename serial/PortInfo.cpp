/*
 * Decides whether two port identities mean the same adapter, and turns an identity into one line,
 * a short summary or a tool tip. The text functions share the helpers for the USB ids and for
 * maker and product, and leave out facts that are empty. All of it works on the PortInfo passed
 * in; the system is not asked again.
 */
#include "serial/PortInfo.h"

#include <QFileInfo>

bool PortInfo::sameAdapter(const PortInfo& other) const
{
    // Two ports without USB ids are both 0:0 and pass this test, so the serial number or the USB
    // path below has to tell them apart.
    if (vendorId != other.vendorId || productId != other.productId)
        return false;
    // With a serial number the USB port plays no part: an adapter moved from 1-2 to 1-3 still
    // matches.
    if (!serialNumber.isEmpty())
        return serialNumber == other.serialNumber;
    // Without a serial number two identical adapters differ only in the port they are plugged into.
    return !usbPath.isEmpty() && other.serialNumber.isEmpty() && usbPath == other.usbPath;
}

QString usbIdText(const PortInfo& info)
{
    if (info.vendorId == 0)
        return {};
    // Each id is padded to four hex digits, so 0x403 is written as 0403.
    return QStringLiteral("%1:%2")
        .arg(info.vendorId, 4, 16, QLatin1Char('0'))
        .arg(info.productId, 4, 16, QLatin1Char('0'));
}

namespace {

QString makerAndProduct(const PortInfo& info)
{
    // Joining a list leaves no stray space when only one of the two is known.
    QStringList parts;
    if (!info.manufacturer.isEmpty())
        parts << info.manufacturer;
    if (!info.product.isEmpty())
        parts << info.product;
    return parts.join(QLatin1Char(' '));
}

QString linkName(const QString& path)
{
    // fileName() works on the path text, so this is the link's own name and not its target's.
    return QFileInfo(path).fileName();
}

} // namespace

QString portLine(const PortInfo& info)
{
    QStringList parts;
    if (info.com > 0)
        parts << QStringLiteral("COM%1").arg(info.com);
    parts << info.device;
    if (const QString id = usbIdText(info); !id.isEmpty())
        parts << id;
    if (const QString name = makerAndProduct(info); !name.isEmpty())
        parts << name;
    if (!info.serialNumber.isEmpty())
        parts << QStringLiteral("S/N ") + info.serialNumber;
    for (const QString& link : info.byIdNames)
        parts << QStringLiteral("by-id ") + linkName(link);
    if (!info.byPathName.isEmpty())
        parts << QStringLiteral("by-path ") + linkName(info.byPathName);
    parts << (info.mayOpen ? QStringLiteral("may open") : QStringLiteral("no access"));
    return parts.join(QLatin1Char(' '));
}

QString adapterSummary(const PortInfo& info)
{
    QStringList parts;
    if (const QString name = makerAndProduct(info); !name.isEmpty())
        parts << name;
    // The USB port stands in only when there is no serial number, the same preference as in
    // sameAdapter().
    if (!info.serialNumber.isEmpty())
        parts << QStringLiteral("S/N ") + info.serialNumber;
    else if (!info.usbPath.isEmpty())
        parts << QStringLiteral("USB ") + info.usbPath;
    parts << info.device;
    return parts.join(QStringLiteral(", "));
}

QString portToolTip(const PortInfo& info)
{
    QStringList lines{info.device};
    if (const QString name = makerAndProduct(info); !name.isEmpty())
        lines << name;
    if (const QString id = usbIdText(info); !id.isEmpty())
        lines << QStringLiteral("VID:PID ") + id;
    if (!info.serialNumber.isEmpty())
        lines << QStringLiteral("S/N ") + info.serialNumber;
    lines << info.byIdNames;
    if (!info.byPathName.isEmpty())
        lines << info.byPathName;
    return lines.join(QLatin1Char('\n'));
}
