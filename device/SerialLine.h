#pragma once

#include "device/Line.h"
#include "serial/ComPortMap.h"

#include <memory>

class QSerialPort;

// A line over QSerialPort for programs that own their port (kt70ctl). "COMn" names go through the COM
// number map; anything else is taken as a device path. Like the window's serial backend it refuses a
// device that another program holds, and it tells missing, permission, busy and unsupported-rate apart.
class SerialLine : public Line {
    Q_OBJECT
public:
    explicit SerialLine(ComPortMap map = ComPortMap(), QObject* parent = nullptr);
    ~SerialLine() override;

    Outcome open(const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    Outcome write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    void discardInput() override;
    PortSettings settings() const override { return m_settings; }

    // The device a port name stands for; empty when a COM number has none.
    QString devicePath(const QString& port) const;

    static constexpr int kWriteTimeoutMs = 1000;

private:
    void onError(int error);

    ComPortMap m_map;
    std::unique_ptr<QSerialPort> m_serial;
    PortSettings m_settings;
    bool m_lost = false;
};
