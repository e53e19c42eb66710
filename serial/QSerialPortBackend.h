#pragma once

#include "serial/ComPortMap.h"
#include "serial/SioBackend.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class QSerialPort;

// The sio_ functions over QSerialPort, for real devices and pseudo-terminals alike.
// Reads take what Qt's event loop has already queued and never block; writes wait at most the
// port's write timeout.
class QSerialPortBackend : public SioBackend {
public:
    explicit QSerialPortBackend(ComPortMap map = ComPortMap());
    ~QSerialPortBackend() override;

    int open(int port) override;
    int close(int port) override;
    int ioctl(int port, int baudCode, int mode) override;
    int flowctrl(int port, int mode) override;
    int dtr(int port, int state) override;
    int rts(int port, int state) override;
    int getbaud(int port) override;
    int read(int port, char* buf, int len) override;
    int write(int port, const char* buf, int len) override;
    int getWriteTimeouts(int port, int& timeoutMs) override;
    int setWriteTimeouts(int port, int timeoutMs) override;

    const ComPortMap& map() const { return m_map; }
    // COM n names another device from now on (see ComPortMap::moveTo); an open port stays as it is.
    void moveTo(int com, const QString& device) { m_map.moveTo(com, device); }
    // Devices that exist but that this user was not allowed to open, in the order first met.
    QStringList permissionRefusals() const { return m_refused; }
    // COM numbers whose device another program held at their last open here, in order.
    QList<int> busyPorts() const;

    // Most buffered bytes per port: a device that floods the line cannot make the tool grow.
    static constexpr qint64 kReadBufferLimit = 64 * 1024;
    static constexpr int kDefaultWriteTimeoutMs = 100;

private:
    struct OpenPort;
    OpenPort* find(int port) const;
    int openDevice(int port);
    static void watchForLoss(OpenPort& p);

    ComPortMap m_map;
    QHash<int, std::shared_ptr<OpenPort>> m_ports;
    QStringList m_refused;
    QSet<int> m_busy;
};
