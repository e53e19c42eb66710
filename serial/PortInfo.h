#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Who stands behind a COM number: the device and, for a USB adapter, what names it for good (serial
// number, the USB port it is plugged into, the udev links). Values stay typed here; text is made by
// the functions at the bottom.
struct PortInfo {
    int com = 0;           // 0: not reached through a COM number
    QString device;        // the path the COM number maps to, e.g. /dev/ttyUSB0
    QString tty;           // the kernel's name for it, e.g. ttyUSB0; empty when sysfs has none
    QStringList byIdNames; // /dev/serial/by-id links that resolve to the device
    QString byPathName;    // the /dev/serial/by-path link, named after the USB port
    QString manufacturer;
    QString product;
    quint16 vendorId = 0;  // USB VID, 0 when unknown
    quint16 productId = 0; // USB PID
    QString serialNumber;
    QString usbPath;      // sysfs name of the USB device, bus and port chain: "1-2.3"
    QString driver;       // kernel driver of the tty, e.g. ftdi_sio, cp210x, cdc_acm
    bool mayOpen = false; // this user has read and write access to the device

    bool isUsb() const { return vendorId != 0 || !usbPath.isEmpty(); }
    // Whether this identity can be recognised when the adapter comes back.
    bool recognisable() const { return !serialNumber.isEmpty() || !usbPath.isEmpty(); }
    // The same physical adapter: same VID:PID and serial number, or, for adapters without a serial
    // number, same VID:PID in the same USB port. Never an adapter whose identity says nothing.
    bool sameAdapter(const PortInfo& other) const;
};

// "0403:6001", empty when the VID is unknown.
QString usbIdText(const PortInfo& info);
// One line: "COM1 /dev/ttyUSB0 0403:6001 FTDI FT232R USB UART S/N A1B2C3 by-id ... by-path ... may open".
QString portLine(const PortInfo& info);
// The adapter in a few words, for messages: "FTDI FT232R USB UART, S/N A1B2C3, /dev/ttyUSB1".
QString adapterSummary(const PortInfo& info);
// Several lines, one per known fact, for a tool tip.
QString portToolTip(const PortInfo& info);
