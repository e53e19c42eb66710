/*
 * Runs a Line over a COM port that other code has opened, by polling sio_read from a timer. open()
 * takes over or adjusts the port's settings and starts the timer; each tick moves waiting bytes
 * into m_buffer and signals readyRead, and readAll() empties that buffer. m_onPort remembers what
 * the port is set to and outlives close(), so a later open() changes the port only when the
 * settings differ.
 */
#include "device/SioLine.h"

#include "base/Timer.h"
#include "serial/Sio.h"

namespace {

using K = Outcome::Kind;

K writeFailure(int status)
{
    switch (status) {
    case SIO_NOTOPEN:
    case SIO_BADPORT:
        return K::NotOpen;
    case SIO_IOERROR:
        return K::PortLost;
    default:
        return K::WriteFailed;
    }
}

} // namespace

SioLine::SioLine(Clock& clock, int comNumber, QObject* parent)
    : Line(parent), m_com(comNumber), m_poll(clock.createTimer())
{
    m_poll->setInterval(kPollIntervalMs);
    connect(m_poll.get(), &Timer::Tick, this, &SioLine::onPoll);
}

SioLine::~SioLine() = default;

Outcome SioLine::open(const PortSettings& settings)
{
    // The baud query serves as the test for an open port: a negative result means there is none to
    // borrow.
    if (sio_getbaud(m_com) < 0)
        return Outcome::of(K::NotOpen);
    // The first settings are believed, not applied, so the caller must pass those the port really
    // has.
    if (!m_onPort) {
        m_onPort = settings;
    } else if (const Outcome set = setOnPort(settings); !set.ok()) {
        // A refusal returns before m_settings, the buffer or the open state are touched.
        return set;
    }
    m_settings = settings;
    m_buffer.clear();
    m_open = true;
    m_poll->setEnabled(true);
    return Outcome::of(K::Ok);
}

Outcome SioLine::setOnPort(const PortSettings& settings)
{
    const PortSettings& now = *m_onPort;
    // The port name is not compared, since m_com fixes the port. Equal settings return early and
    // leave m_changedPort as it is.
    if (now.baud == settings.baud && now.parity == settings.parity && now.stopBits == settings.stopBits)
        return Outcome::of(K::Ok);
    const int code = sioBaudCodeForRate(settings.baud);
    const int parity = settings.parity == PortSettings::Parity::Odd    ? P_ODD
                       : settings.parity == PortSettings::Parity::Even ? P_EVEN
                                                                       : P_NONE;
    const int stop = settings.stopBits == PortSettings::StopBits::Two ? STOP_2 : STOP_1;
    if (code < 0 || sio_ioctl(m_com, code, parity | BIT_8 | stop) != SIO_OK)
        return Outcome::of(K::UnsupportedRate);
    // Recorded only after the port accepted the settings, so that m_onPort keeps matching the port
    // after a refusal.
    m_onPort = settings;
    m_changedPort = true;
    return Outcome::of(K::Ok);
}

PortSettings SioLine::settingsOf(int comNumber, int baudCode, int mode)
{
    PortSettings s;
    s.port = QStringLiteral("COM%1").arg(comNumber);
    s.baud = sioBaudRateForCode(baudCode);
    const int parity = mode & P_MASK;
    s.parity = parity == P_ODD    ? PortSettings::Parity::Odd
               : parity == P_EVEN ? PortSettings::Parity::Even
                                  : PortSettings::Parity::None;
    s.stopBits = (mode & STOP_MASK) == STOP_2 ? PortSettings::StopBits::Two : PortSettings::StopBits::One;
    return s;
}

void SioLine::close()
{
    m_poll->setEnabled(false);
    m_open = false;
    m_buffer.clear();
}

Outcome SioLine::write(const QByteArray& bytes)
{
    if (!m_open)
        return Outcome::of(K::NotOpen);
    const int n = sio_write(m_com, bytes.constData(), int(bytes.size()));
    if (n < 0)
        return Outcome::of(writeFailure(n));
    // A partly accepted write counts as failed, since a cut frame is no request.
    return Outcome::of(n == bytes.size() ? K::Ok : K::WriteFailed);
}

QByteArray SioLine::readAll()
{
    QByteArray bytes;
    // The swap leaves m_buffer empty, so each byte is handed out once.
    bytes.swap(m_buffer);
    return bytes;
}

void SioLine::discardInput()
{
    if (!m_open)
        return;
    char chunk[kReadChunk];
    // Drains what the port still holds; the bytes already polled are dropped below.
    while (sio_read(m_com, chunk, kReadChunk) > 0) {
    }
    m_buffer.clear();
}

void SioLine::onPoll()
{
    char chunk[kReadChunk];
    const int before = int(m_buffer.size());
    int n = 0;
    // The loop ends on 0 or a negative status, and n keeps that status for the loss check below.
    while ((n = sio_read(m_com, chunk, kReadChunk)) > 0)
        m_buffer.append(chunk, n);
    // One signal covers all chunks of a tick, and it goes out before lost() so that the last bytes
    // can still be read.
    if (m_buffer.size() > before)
        emit readyRead();
    // The device went away, or the lender closed the port under us.
    if (n == SIO_IOERROR || n == SIO_NOTOPEN) {
        // Stopping the timer first keeps later ticks from reporting the same loss again.
        m_poll->setEnabled(false);
        emit lost();
    }
}
