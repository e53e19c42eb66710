/*
 * Hands the main window's open serial port to a tool window and takes it back. borrow notes the
 * window's port and framing in m_open and m_settings, makes the window step aside through lendPort
 * and opens an SioLine on the same COM number; giveBack undoes this in reverse. A set m_line means
 * the port is lent, which giveBack, reconnect and the destructor test.
 */
#include "app/TrendLender.h"

#include "app/frmMain.h"
#include "device/SioLine.h"
#include "serial/cComm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

namespace {

PortSettings::Parity parityAt(int position)
{
    switch (position) {
    case 1:
        return PortSettings::Parity::Odd;
    case 2:
        return PortSettings::Parity::Even;
    default:
        return PortSettings::Parity::None;
    }
}

} // namespace

TrendLender::TrendLender(Clock& clock, frmMain& window, QString borrower)
    : m_clock(clock), m_window(window), m_borrower(std::move(borrower))
{
}

TrendLender::~TrendLender()
{
    if (m_line)
        giveBack();
}

Line* TrendLender::borrow(QString* why)
{
    if (!m_window.comm().PortOpen()) {
        *why = QCoreApplication::translate("TrendLender", "串口未打开: 请先在主窗口打开串口");
        return nullptr;
    }
    // The port was opened with what the boxes say now: the port list is locked while it is open.
    m_open.port = m_window.comm().CommParam().Port;
    m_open.baud = m_window.get<QComboBox>(QStringLiteral("Combt"))->currentText().toInt();
    // A list without a selection gives -1, which becomes 0: one stop bit, no parity.
    m_open.stopBit = std::max(0, m_window.get<QComboBox>(QStringLiteral("StopBit"))->currentIndex());
    m_open.parity = std::max(0, m_window.get<QComboBox>(QStringLiteral("Parity"))->currentIndex());
    bool ok = false;
    const int station = m_window.get<QLineEdit>(QStringLiteral("Slaveaddr"))->text().trimmed().toInt(&ok);
    m_settings = PortSettings{};
    m_settings.port = QStringLiteral("COM%1").arg(m_open.port);
    m_settings.baud = m_open.baud;
    m_settings.parity = parityAt(m_open.parity);
    m_settings.stopBits = m_open.stopBit == 0 ? PortSettings::StopBits::One : PortSettings::StopBits::Two;
    // Stations run from 1 to 247; an empty box, "0" or "300" gives 1.
    m_settings.station = quint8(ok && station >= 1 && station <= 247 ? station : 1);

    // Lent before the line opens, so the window's poll has stopped before a second reader starts.
    // A failed open has to lend it back.
    m_window.lendPort(true, m_borrower);
    m_line = std::make_unique<SioLine>(m_clock, m_open.port);
    if (!m_line->open(m_settings).ok()) {
        m_line.reset();
        m_window.lendPort(false, m_borrower);
        *why = QCoreApplication::translate("TrendLender", "串口 %1 无法使用").arg(m_settings.port);
        return nullptr;
    }
    return m_line.get();
}

void TrendLender::giveBack()
{
    if (!m_line)
        return;
    m_line->close();
    m_line.reset();
    m_window.lendPort(false, m_borrower);
}

// Reopens the window's port object first, with the arguments noted by borrow, then the line over
// it.
bool TrendLender::reconnect()
{
    if (!m_line)
        return false;
    cComm& comm = m_window.comm();
    comm.CloseComm();
    const qint32 status = comm.OpenComm(m_open.port, m_open.baud, m_open.stopBit, m_open.parity);
    m_window.lendPort(true, m_borrower); // opening resumed the window's reading
    return status == cComm::Opened && m_line->open(m_settings).ok();
}
