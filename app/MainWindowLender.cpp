#include "app/MainWindowLender.h"

#include "app/frmMain.h"
#include "device/SioLine.h"
#include "serial/Sio.h"
#include "serial/cComm.h"

#include <QLineEdit>

MainWindowLender::MainWindowLender(frmMain& window, Clock& clock, QString borrower)
    : m_window(window), m_clock(clock), m_borrower(std::move(borrower))
{
}

MainWindowLender::~MainWindowLender()
{
    if (m_line)
        giveBack();
}

Line* MainWindowLender::borrow(QString* why)
{
    if (!m_window.comm().PortOpen()) {
        *why = QStringLiteral("请先在主窗口打开串口");
        return nullptr;
    }
    if (m_line) {
        *why = QStringLiteral("串口正由另一个窗口使用");
        return nullptr;
    }
    const PortSettings s = settings();
    m_line = std::make_unique<SioLine>(m_clock, m_window.comm().CommParam().Port);
    if (const Outcome opened = m_line->open(s); !opened.ok()) {
        *why = describe(opened);
        m_line.reset();
        return nullptr;
    }
    m_window.lendPort(true, m_borrower);
    return m_line.get();
}

void MainWindowLender::giveBack()
{
    if (!m_line)
        return;
    m_line->close();
    m_line.reset();
    m_window.lendPort(false, m_borrower);
}

bool MainWindowLender::reconnect()
{
    return m_line && m_window.comm().PortOpen() && m_line->open(settings()).ok();
}

PortSettings MainWindowLender::settings() const
{
    const cComm::CommParamRecord& p = m_window.comm().CommParam();
    PortSettings s;
    s.port = QStringLiteral("COM%1").arg(p.Port);
    const int baud = sio_getbaud(p.Port);
    if (baud > 0)
        s.baud = baud;
    s.parity = p.Parity == P_ODD    ? PortSettings::Parity::Odd
               : p.Parity == P_EVEN ? PortSettings::Parity::Even
                                    : PortSettings::Parity::None;
    s.stopBits = p.StopBits == STOP_2 ? PortSettings::StopBits::Two : PortSettings::StopBits::One;
    bool ok = false;
    const int station = m_window.get<QLineEdit>(QStringLiteral("Slaveaddr"))->text().trimmed().toInt(&ok);
    s.station = ok && station >= 1 && station <= 247 ? quint8(station) : 1;
    return s;
}
