#include "session/CommLine.h"

#include "serial/Sio.h"
#include "serial/cComm.h"

#include <utility>

qint32 CommLine::announceMs()
{
    return cComm::kRecvTimeoutMs + 2 * qint32(cComm::kPollInterval.count());
}

void CommLine::attach(cComm* comm)
{
    m_comm = comm;
}

void CommLine::deliver(const QByteArray& frame)
{
    m_frame = frame;
    emit readyRead();
}

bool CommLine::isOpen() const
{
    return m_comm && m_comm->PortOpen();
}

Outcome CommLine::write(const QByteArray& bytes)
{
    if (!isOpen())
        return Outcome::of(Outcome::Kind::NotOpen);
    m_lastWriteStatus = m_comm->SendData(bytes);
    return Outcome::of(m_lastWriteStatus == bytes.size() ? Outcome::Kind::Ok : Outcome::Kind::WriteFailed);
}

QByteArray CommLine::readAll()
{
    QByteArray bytes = std::exchange(m_frame, {});
    if (m_comm && m_comm->DataLen() > 0)
        bytes += m_comm->GetData();
    return bytes;
}

void CommLine::discardInput()
{
    m_frame.clear();
    if (m_comm)
        m_comm->GetData();
}

PortSettings CommLine::settings() const
{
    PortSettings s;
    if (!m_comm)
        return s;
    const cComm::CommParamRecord& p = m_comm->CommParam();
    s.port = QStringLiteral("COM%1").arg(p.Port);
    s.baud = sioBaudRateForCode(p.Baud);
    s.parity = p.Parity == P_ODD    ? PortSettings::Parity::Odd
               : p.Parity == P_EVEN ? PortSettings::Parity::Even
                                    : PortSettings::Parity::None;
    s.stopBits = p.StopBits == STOP_2 ? PortSettings::StopBits::Two : PortSettings::StopBits::One;
    return s;
}

std::optional<std::chrono::milliseconds> CommLine::stillReceiving() const
{
    if (m_comm && m_comm->DataLen() > 0)
        return std::chrono::milliseconds(announceMs());
    return std::nullopt;
}
