#pragma once

#include "serial/ComPortMap.h"
#include "serial/PortInfo.h"
#include "serial/SystemRoots.h"

#include <QList>

// The ports of this machine, each with the identity of its adapter, read from sysfs and the udev
// links under /dev/serial (and Qt's port list where the real system is read).
class PortInventory {
public:
    // The map is read at every call, so numbers moved in it later are seen.
    explicit PortInventory(const ComPortMap& map, SystemRoots roots = {});

    // Every COM number that has a device, in order.
    QList<PortInfo> scan() const;
    // COM n; an empty device when nothing is behind it.
    PortInfo identify(int com) const;
    PortInfo identifyDevice(const QString& device) const;

    // The kernel's name of the tty behind a path (following links): "ttyUSB0"; empty when sysfs
    // does not know it.
    QString ttyName(const QString& device) const;
    const SystemRoots& roots() const { return m_roots; }

private:
    void readUsb(const QString& tty, PortInfo& info) const;
    void readUdevLinks(PortInfo& info) const;
    void fillFromQt(PortInfo& info) const;
    bool onUsbBus(const QString& tty) const;

    const ComPortMap& m_map;
    SystemRoots m_roots;
};

// One line per port, as `portLine` gives it.
QStringList portLines(const QList<PortInfo>& ports);
