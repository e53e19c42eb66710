#pragma once

#include "serial/SystemRoots.h"

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// A /dev, /sys and /proc of its own in a temporary folder, laid out as Linux lays out USB serial
// adapters: /dev/ttyUSBn (a link to a real device, a pseudo-terminal in tests), its udev links under
// /dev/serial, and the sysfs chain from /sys/class/tty up to the USB device with its identity.
class FakePortTree {
public:
    struct Adapter {
        QString tty = QStringLiteral("ttyUSB0");
        QString target; // the device the /dev entry links to
        quint16 vendorId = 0x0403;
        quint16 productId = 0x6001;
        QString manufacturer = QStringLiteral("FTDI");
        QString product = QStringLiteral("FT232R USB UART");
        QString serialNumber; // none when empty
        QString usbPath = QStringLiteral("1-2");
        QString driver = QStringLiteral("ftdi_sio");
        int latencyMs = -1; // no latency_timer attribute when negative
    };

    FakePortTree();

    bool ok() const { return m_dir.isValid(); }
    SystemRoots roots() const;
    QString dev() const { return m_dir.path() + QStringLiteral("/dev"); }
    // An empty override directory, so that only the default map is in play.
    QString overrideDir() const { return m_dir.path() + QStringLiteral("/ports"); }

    // Returns the by-id link's path.
    QString plug(const Adapter& a);
    void unplug(const Adapter& a);
    // A process that has the device open, as /proc shows it.
    void addProcess(qint64 pid, const QString& command, const QString& device);

private:
    QString usbDir(const Adapter& a) const;
    QString byIdName(const Adapter& a) const;
    QString byPathName(const Adapter& a) const;

    QTemporaryDir m_dir;
};
