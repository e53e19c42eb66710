#pragma once

#include <QHash>
#include <QString>

// Which device stands behind a COM number.
//
// On Linux the default mapping keeps USB adapters inside COM1-COM16, the range that auto-detect sweeps:
//   COM1-COM8    /dev/ttyUSB0-/dev/ttyUSB7   (USB serial converters)
//   COM9-COM16   /dev/ttyACM0-/dev/ttyACM7   (USB CDC-ACM devices)
//   COM17-COM100 /dev/ttyS0-/dev/ttyS83      (on-board ports)
// A link named comN in the override directory (any device, pseudo-terminals included) wins over it,
// and a number moved at run time (an adapter that came back under another name) wins over both.
// On Windows COM n is the system's own COMn.
class ComPortMap {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 100;

    // $KT70_PORT_DIR when set, else ${XDG_CONFIG_HOME:-~/.config}/kt70tool/ports.
    static QString defaultOverrideDir();

    // devRoot stands for /dev, so that tests can lay out a device tree of their own.
    explicit ComPortMap(QString overrideDir = defaultOverrideDir(), QString devRoot = QStringLiteral("/dev"));

    // The device path for COM n, empty when n has no device (outside 1..100 or nothing there).
    QString devicePath(int com) const;
    // The name of the link for COM n in the override directory.
    QString overrideLink(int com) const;
    static QString defaultDevice(int com);

    const QString& overrideDir() const { return m_overrideDir; }
    const QString& devRoot() const { return m_devRoot; }

    // Points COM n at device for the rest of this run. A default device that a moved number has
    // taken is no longer offered under its own number too.
    void moveTo(int com, const QString& device);
    void clearMoves() { m_moved.clear(); }

private:
    QString defaultDeviceHere(int com) const;
    bool takenByMove(const QString& device) const;

    QString m_overrideDir;
    QString m_devRoot;
    QHash<int, QString> m_moved;
};
