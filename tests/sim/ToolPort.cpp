/*
 * Blocking serial I/O for a test that plays the tool at one end of a line. The port is opened
 * first and can be reconfigured while open; a frame is then sent and its answer gathered, or the
 * line is just listened to. Waits are bounded, so a silent line gives a short or empty array
 * instead of a hang.
 */
#include "tests/sim/ToolPort.h"

#include <QDeadlineTimer>

#include <algorithm>

bool ToolPort::open(const QString& device, qint32 baud, QSerialPort::StopBits stop)
{
    m_port.setPortName(device);
    return m_port.open(QIODevice::ReadWrite) && configure(baud, stop);
}

bool ToolPort::configure(qint32 baud, QSerialPort::StopBits stop)
{
    return m_port.setBaudRate(baud) && m_port.setDataBits(QSerialPort::Data8) &&
           m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(stop) &&
           m_port.setFlowControl(QSerialPort::NoFlowControl);
}

QByteArray ToolPort::transact(const QByteArray& frame, qsizetype expected, std::chrono::milliseconds wait)
{
    m_port.write(frame);
    m_port.waitForBytesWritten(int(wait.count()));
    QByteArray reply;
    const QDeadlineTimer deadline(wait.count());
    while (reply.size() < expected && !deadline.hasExpired()) {
        // Bytes buffered while the frame went out are taken first, since waitForReadyRead() waits
        // for new ones. The floor of 1 ms covers a deadline that passes just after the loop's
        // check.
        if (m_port.bytesAvailable() > 0 ||
            m_port.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            reply += m_port.readAll();
    }
    return reply;
}

QByteArray ToolPort::collect(std::chrono::milliseconds time)
{
    QByteArray bytes;
    const QDeadlineTimer deadline(time.count());
    while (!deadline.hasExpired()) {
        if (m_port.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            bytes += m_port.readAll();
    }
    // Picks up bytes that were buffered before the call when nothing new arrived to trigger a
    // read.
    return bytes + m_port.readAll();
}

void ToolPort::discardInput()
{
    m_port.clear(QSerialPort::Input);
    m_port.readAll();
}
