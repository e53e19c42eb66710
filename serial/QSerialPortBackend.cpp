#include "serial/QSerialPortBackend.h"

#include "serial/Sio.h"

#include <QFileInfo>
#include <QSerialPort>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

struct QSerialPortBackend::OpenPort {
    QSerialPort serial;
    QString device;
    int writeTimeoutMs = kDefaultWriteTimeoutMs;
    bool lost = false;
};

namespace {

// Qt reports a device locked or held by another program as PermissionError; a real refusal of
// access has been told apart before this is asked.
int statusForOpenError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return SIO_BADPORT;
    case QSerialPort::PermissionError:
        return SIO_BUSY;
    default:
        return SIO_OPENFAIL;
    }
}

#ifdef Q_OS_UNIX
// Qt's lock file keeps out other Qt programs and those that honour UUCP lock files; an advisory
// lock on the device itself also keeps out a second open by a root process, which TIOCEXCL lets through.
bool lockDevice(QSerialPort& serial)
{
    return ::flock(int(serial.handle()), LOCK_EX | LOCK_NB) == 0;
}

// Tells a permission refusal from a device that is simply not there or not working.
bool deviceRefusesAccess(const QString& device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}
#endif

QSerialPort::Parity parityOf(int mode)
{
    switch (mode & P_MASK) {
    case P_ODD:
        return QSerialPort::OddParity;
    case P_EVEN:
        return QSerialPort::EvenParity;
    case 0x28:
        return QSerialPort::MarkParity;
    case 0x38:
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

QSerialPort::DataBits dataBitsOf(int mode)
{
    return QSerialPort::DataBits(5 + (mode & BIT_MASK));
}

QSerialPort::StopBits stopBitsOf(int mode)
{
    return (mode & STOP_MASK) ? QSerialPort::TwoStop : QSerialPort::OneStop;
}

// Lines that a device cannot carry (a pseudo-terminal has no modem lines) are not a failure.
bool lineUnsupported(const QSerialPort& serial)
{
    return serial.error() == QSerialPort::UnsupportedOperationError ||
           serial.error() == QSerialPort::UnknownError;
}

} // namespace

// A device that goes away (adapter pulled out, far side of a pseudo-terminal closed) makes every
// further read fail; Qt then keeps reporting it as fast as the event loop turns. The port is closed
// once, from the event loop, and reads from then on report the loss without touching the device.
void QSerialPortBackend::watchForLoss(OpenPort& p)
{
    QObject::connect(&p.serial, &QSerialPort::errorOccurred, &p.serial, [&p](QSerialPort::SerialPortError e) {
        if ((e != QSerialPort::ReadError && e != QSerialPort::ResourceError) || p.lost)
            return;
        p.lost = true;
        QMetaObject::invokeMethod(
            &p.serial, [&p] { p.serial.close(); }, Qt::QueuedConnection);
    });
}

QSerialPortBackend::QSerialPortBackend(ComPortMap map) : m_map(std::move(map)) {}

QSerialPortBackend::~QSerialPortBackend() = default;

QSerialPortBackend::OpenPort* QSerialPortBackend::find(int port) const
{
    const auto it = m_ports.constFind(port);
    return it == m_ports.constEnd() ? nullptr : it->get();
}

QList<int> QSerialPortBackend::busyPorts() const
{
    QList<int> ports(m_busy.begin(), m_busy.end());
    std::sort(ports.begin(), ports.end());
    return ports;
}

int QSerialPortBackend::open(int port)
{
    if (find(port))
        return SIO_BUSY;
    const int status = openDevice(port);
    if (status == SIO_BUSY)
        m_busy.insert(port);
    else
        m_busy.remove(port);
    return status;
}

int QSerialPortBackend::openDevice(int port)
{
    const QString device = m_map.devicePath(port);
    if (device.isEmpty() || !QFileInfo::exists(device))
        return SIO_BADPORT;

    auto p = std::make_shared<OpenPort>();
    p->device = device;
    p->serial.setPortName(device);
    p->serial.setReadBufferSize(kReadBufferLimit);
    if (!p->serial.open(QIODevice::ReadWrite)) {
#ifdef Q_OS_UNIX
        if (deviceRefusesAccess(device)) {
            if (!m_refused.contains(device))
                m_refused << device;
            return SIO_PERMISSION;
        }
#endif
        return statusForOpenError(p->serial.error());
    }
#ifdef Q_OS_UNIX
    if (!lockDevice(p->serial)) {
        p->serial.close();
        return SIO_BUSY;
    }
#endif
    watchForLoss(*p);
    m_ports.insert(port, std::move(p));
    return SIO_OK;
}

int QSerialPortBackend::close(int port)
{
    const auto it = m_ports.find(port);
    if (it == m_ports.end())
        return SIO_NOTOPEN;
    (*it)->serial.close();
    m_ports.erase(it);
    return SIO_OK;
}

int QSerialPortBackend::ioctl(int port, int baudCode, int mode)
{
    OpenPort* p = find(port);
    if (!p)
        return SIO_NOTOPEN;
    const int rate = sioBaudRateForCode(baudCode);
    if (rate == 0)
        return SIO_BADPARM;
    QSerialPort& s = p->serial;
    const bool ok = s.setBaudRate(rate) && s.setDataBits(dataBitsOf(mode)) && s.setParity(parityOf(mode)) &&
                    s.setStopBits(stopBitsOf(mode));
    return ok ? SIO_OK : SIO_BADPARM;
}

int QSerialPortBackend::flowctrl(int port, int mode)
{
    OpenPort* p = find(port);
    if (!p)
        return SIO_NOTOPEN;
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (mode & FLOW_HW)
        flow = QSerialPort::HardwareControl;
    else if (mode & FLOW_SW)
        flow = QSerialPort::SoftwareControl;
    return p->serial.setFlowControl(flow) ? SIO_OK : SIO_BADPARM;
}

int QSerialPortBackend::dtr(int port, int state)
{
    OpenPort* p = find(port);
    if (!p)
        return SIO_NOTOPEN;
    if (p->serial.setDataTerminalReady(state != 0) || lineUnsupported(p->serial)) {
        p->serial.clearError();
        return SIO_OK;
    }
    return SIO_IOERROR;
}

int QSerialPortBackend::rts(int port, int state)
{
    OpenPort* p = find(port);
    if (!p)
        return SIO_NOTOPEN;
    if (p->serial.setRequestToSend(state != 0) || lineUnsupported(p->serial)) {
        p->serial.clearError();
        return SIO_OK;
    }
    return SIO_IOERROR;
}

int QSerialPortBackend::getbaud(int port)
{
    const OpenPort* p = find(port);
    return p ? int(p->serial.baudRate()) : SIO_NOTOPEN;
}

int QSerialPortBackend::read(int port, char* buf, int len)
{
    OpenPort* p = find(port);
    if (!p)
        return SIO_NOTOPEN;
    if (len < 0)
        return SIO_BADPARM;
    const qint64 n = p->serial.isOpen() ? p->serial.read(buf, len) : 0;
    if (n > 0)
        return int(n);
    return p->lost ? SIO_IOERROR : 0;
}

int QSerialPortBackend::write(int port, const char* buf, int len)
{
    OpenPort* p = find(port);
    if (!p)
        return SIO_NOTOPEN;
    if (len < 0)
        return SIO_BADPARM;
    if (p->lost)
        return SIO_IOERROR;
    const qint64 queued = p->serial.write(buf, len);
    if (queued < 0)
        return SIO_IOERROR;
    if (!p->serial.waitForBytesWritten(p->writeTimeoutMs) && p->serial.bytesToWrite() > 0)
        return SIO_TIMEOUT;
    return int(queued);
}

int QSerialPortBackend::getWriteTimeouts(int port, int& timeoutMs)
{
    const OpenPort* p = find(port);
    if (!p)
        return SIO_NOTOPEN;
    timeoutMs = p->writeTimeoutMs;
    return SIO_OK;
}

int QSerialPortBackend::setWriteTimeouts(int port, int timeoutMs)
{
    OpenPort* p = find(port);
    if (!p)
        return SIO_NOTOPEN;
    p->writeTimeoutMs = timeoutMs;
    return SIO_OK;
}
