#pragma once

#include "device/Line.h"
#include "serial/ComPortMap.h"

#include <memory>

class QSocketNotifier;

// A line straight on the POSIX terminal calls, for programs that own their port (kt70ctl on Linux):
// no lock file to write and flush at every open, any rate. Like the window's serial backend it takes
// an advisory lock on the device, so the two keep out of each other, and opens the terminal
// exclusively. "COMn" names go through the COM number map; anything else is a device path.
class PosixSerialLine : public Line {
    Q_OBJECT
public:
    explicit PosixSerialLine(ComPortMap map = ComPortMap(), QObject* parent = nullptr);
    ~PosixSerialLine() override;

    Outcome open(const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    Outcome write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    void discardInput() override;
    PortSettings settings() const override { return m_settings; }

    // The device a port name stands for; empty when a COM number has none.
    QString devicePath(const QString& port) const;

    static constexpr int kWriteTimeoutMs = 1000;

private:
    void onReadable();
    // Reads what the driver holds into m_input; false when the device has gone.
    bool drain();
    void loseDevice();

    ComPortMap m_map;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    PortSettings m_settings;
    QByteArray m_input;
    bool m_lost = false;
};
