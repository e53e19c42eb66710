#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <chrono>

// The tool's end of the simulator's line, as a plain QSerialPort at the settings a test chooses.
class ToolPort {
public:
    static constexpr std::chrono::milliseconds kReplyWait{1500};
    // How long a test listens before it calls the line silent.
    static constexpr std::chrono::milliseconds kSilence{300};

    bool open(const QString& device, qint32 baud, QSerialPort::StopBits stop = QSerialPort::OneStop);
    bool configure(qint32 baud, QSerialPort::StopBits stop = QSerialPort::OneStop);
    void close() { m_port.close(); }
    QString errorString() const { return m_port.errorString(); }

    // Sends the frame and collects what comes back until expected bytes arrived or wait has passed.
    QByteArray transact(const QByteArray& frame, qsizetype expected,
                        std::chrono::milliseconds wait = kReplyWait);
    // Everything that arrives within the time given.
    QByteArray collect(std::chrono::milliseconds time);
    void discardInput();

private:
    QSerialPort m_port;
};
