#include "device/SerialLine.h"

#include "device/DeviceKind.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>

#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

using K = Outcome::Kind;

#ifdef Q_OS_UNIX
// Opens the device once more to tell a refusal of access, or a device that is no terminal, apart
// from one that is held or broken.
std::optional<K> probeFailure(const QString& device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            return K::PermissionDenied;
        return std::nullopt;
    }
    const bool terminal = isTerminal(fd);
    ::close(fd);
    return terminal ? std::nullopt : std::optional<K>(K::NotSerialPort);
}

// Qt's lock file keeps out programs that honour UUCP locks; the advisory lock on the device keeps out the
// window's serial backend, which takes the same lock.
bool lockDevice(QSerialPort& serial)
{
    return ::flock(int(serial.handle()), LOCK_EX | LOCK_NB) == 0;
}
#endif

K openFailure(const QString& device, QSerialPort::SerialPortError error)
{
#ifdef Q_OS_UNIX
    if (const std::optional<K> found = probeFailure(device))
        return *found;
#endif
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return K::PortMissing;
    case QSerialPort::PermissionError:
        return K::PortBusy; // Qt's word for a lock held by another program
    default:
        return K::OpenFailed;
    }
}

QSerialPort::Parity qtParity(PortSettings::Parity parity)
{
    switch (parity) {
    case PortSettings::Parity::Odd:
        return QSerialPort::OddParity;
    case PortSettings::Parity::Even:
        return QSerialPort::EvenParity;
    case PortSettings::Parity::None:
        break;
    }
    return QSerialPort::NoParity;
}

bool configure(QSerialPort& s, const PortSettings& settings)
{
    const QSerialPort::StopBits stop =
        settings.stopBits == PortSettings::StopBits::Two ? QSerialPort::TwoStop : QSerialPort::OneStop;
    return settings.baud > 0 && s.setBaudRate(settings.baud) && s.setDataBits(QSerialPort::Data8) &&
           s.setParity(qtParity(settings.parity)) && s.setStopBits(stop) &&
           s.setFlowControl(QSerialPort::NoFlowControl);
}

} // namespace

SerialLine::SerialLine(ComPortMap map, QObject* parent) : Line(parent), m_map(std::move(map)) {}

SerialLine::~SerialLine() = default;

QString SerialLine::devicePath(const QString& port) const
{
    static const QRegularExpression comName(QStringLiteral("^COM([0-9]+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = comName.match(port.trimmed());
    return m.hasMatch() ? m_map.devicePath(m.captured(1).toInt()) : port.trimmed();
}

Outcome SerialLine::open(const PortSettings& settings)
{
    // The same port again with other settings (a rate sweep): set them on the open port, since each
    // reopen costs Qt's lock file, written and flushed to disk.
    if (m_serial && m_serial->isOpen() && settings.port == m_settings.port && !m_lost) {
        if (!configure(*m_serial, settings))
            return Outcome::of(K::UnsupportedRate);
        m_settings = settings;
        return Outcome::of(K::Ok);
    }
    close();
    const QString device = devicePath(settings.port);
    if (device.isEmpty() || !QFileInfo::exists(device))
        return Outcome::of(K::PortMissing);
    if (!isCharacterDevice(device))
        return Outcome::of(K::NotSerialPort);
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(device);
    if (!serial->open(QIODevice::ReadWrite))
        return Outcome::of(openFailure(device, serial->error()));
    if (!isTerminal(int(serial->handle())))
        return Outcome::of(K::NotSerialPort);
#ifdef Q_OS_UNIX
    if (!lockDevice(*serial))
        return Outcome::of(K::PortBusy);
#endif
    if (!configure(*serial, settings))
        return Outcome::of(K::UnsupportedRate);
    connect(serial.get(), &QSerialPort::readyRead, this, &Line::readyRead);
    connect(serial.get(), &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(e); });
    m_serial = std::move(serial);
    m_settings = settings;
    m_lost = false;
    return Outcome::of(K::Ok);
}

void SerialLine::close()
{
    if (!m_serial)
        return;
    m_serial->disconnect(this);
    m_serial->close();
    m_serial.reset();
}

bool SerialLine::isOpen() const
{
    return m_serial && m_serial->isOpen();
}

Outcome SerialLine::write(const QByteArray& bytes)
{
    if (m_lost)
        return Outcome::of(K::PortLost);
    if (!isOpen())
        return Outcome::of(K::NotOpen);
    if (m_serial->write(bytes) != bytes.size())
        return Outcome::of(K::WriteFailed);
    if (!m_serial->waitForBytesWritten(kWriteTimeoutMs) && m_serial->bytesToWrite() > 0)
        return Outcome::of(m_lost ? K::PortLost : K::WriteFailed);
    return Outcome::of(K::Ok);
}

QByteArray SerialLine::readAll()
{
    return isOpen() ? m_serial->readAll() : QByteArray();
}

void SerialLine::discardInput()
{
    if (!isOpen())
        return;
    m_serial->clear(QSerialPort::Input);
    m_serial->readAll();
}

// A device that goes away keeps reporting errors as fast as the event loop turns: it is closed once,
// from the event loop, and reported lost once.
void SerialLine::onError(int error)
{
    if ((error != QSerialPort::ReadError && error != QSerialPort::ResourceError) || m_lost)
        return;
    m_lost = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_serial)
                m_serial->close();
        },
        Qt::QueuedConnection);
    emit lost();
}
