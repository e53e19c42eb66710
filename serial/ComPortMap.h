#pragma once

#include <QString>

// Which device stands behind a COM number.
//
// On Linux the default mapping keeps USB adapters inside COM1-COM16, the range that auto-detect sweeps:
//   COM1-COM8    /dev/ttyUSB0-/dev/ttyUSB7   (USB serial converters)
//   COM9-COM16   /dev/ttyACM0-/dev/ttyACM7   (USB CDC-ACM devices)
//   COM17-COM100 /dev/ttyS0-/dev/ttyS83      (on-board ports)
// A link named comN in the override directory (any device, pseudo-terminals included) wins over it.
// On Windows COM n is the system's own COMn.
class ComPortMap {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 100;

    // $KT70_PORT_DIR when set, else ${XDG_CONFIG_HOME:-~/.config}/kt70tool/ports.
    static QString defaultOverrideDir();

    explicit ComPortMap(QString overrideDir = defaultOverrideDir());

    // The device path for COM n, empty when n has no device (outside 1..100 or nothing there).
    QString devicePath(int com) const;
    // The name of the link for COM n in the override directory.
    QString overrideLink(int com) const;
    static QString defaultDevice(int com);

    const QString& overrideDir() const { return m_overrideDir; }

private:
    QString m_overrideDir;
};
