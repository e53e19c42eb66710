#include "app/MainWindowLender.h"

#include "app/frmMain.h"
#include "device/LineFactory.h"
#include "device/SioLine.h"
#include "serial/Sio.h"
#include "serial/cComm.h"
#include "session/RequestSession.h"

MainWindowLender::MainWindowLender(frmMain& window, Clock& clock, const char* borrower)
    : m_window(window), m_clock(clock), m_borrower(borrower)
{
}

MainWindowLender::~MainWindowLender()
{
    if (m_line || m_gatewayLine)
        giveBack();
}

// The gateway owns the serial side: no rate of its own.
PortSettings MainWindowLender::gatewaySettings(const QString& address) const
{
    PortSettings s;
    s.port = address;
    s.baud = 0;
    s.station = m_window.lineSettings().station;
    return s;
}

PortSettings MainWindowLender::settings() const
{
    if (m_line || m_gatewayLine)
        return m_settings;
    const QString gateway = m_window.gatewayAddress();
    return gateway.isEmpty() ? m_window.lineSettings() : gatewaySettings(gateway);
}

Line* MainWindowLender::borrowGateway(const QString& address, QString* why)
{
    if (m_gatewayLine) {
        *why = tr("网关连接正由另一个窗口使用");
        return nullptr;
    }
    m_settings = gatewaySettings(address);
    m_gatewayLine = LineFactory::create(address, m_clock);
    const Outcome opened = m_gatewayLine->open(m_settings);
    if (!opened.ok()) {
        m_gatewayLine.reset();
        *why = tr("网关 %1 无法连接: %2").arg(address, describe(opened));
        return nullptr;
    }
    return m_gatewayLine.get();
}

Line* MainWindowLender::borrow(QString* why)
{
    if (const QString gateway = m_window.gatewayAddress(); !gateway.isEmpty())
        return borrowGateway(gateway, why);
    if (!m_window.comm().PortOpen()) {
        *why = tr("串口未打开: 请先在主窗口打开串口");
        return nullptr;
    }
    // One borrower at a time, whichever window's lender it went through.
    if (m_line || m_window.portLent()) {
        *why = tr("串口正由另一个窗口使用");
        return nullptr;
    }
    m_settings = m_window.lineSettings();
    // The window stops reading before the line is opened, so that no reply goes to the wrong reader.
    m_window.lendPort(true, m_borrower);
    m_line = std::make_unique<SioLine>(m_clock, m_window.comm().CommParam().Port);
    if (!m_line->open(m_settings).ok()) {
        m_line.reset();
        m_window.lendPort(false, m_borrower);
        *why = tr("串口 %1 无法使用").arg(m_settings.port);
        return nullptr;
    }
    return m_line.get();
}

void MainWindowLender::giveBack()
{
    if (m_gatewayLine) {
        m_gatewayLine->close();
        m_gatewayLine.reset();
        return;
    }
    if (!m_line)
        return;
    m_line->close();
    // A borrower that followed a module to other settings leaves the port as the window had it.
    if (m_line->changedPort() && m_window.comm().PortOpen()) {
        const cComm::CommParamRecord& p = m_window.comm().CommParam();
        sio_ioctl(p.Port, p.Baud, p.Parity | p.ByteSize | p.StopBits);
    }
    m_line.reset();
    m_window.lendPort(false, m_borrower);
}

void MainWindowLender::giveBackWhileOwed()
{
    // Behind a gateway the window's own serial port was never lent: nothing can be owed on it.
    const bool serialLent = bool(m_line);
    giveBack();
    if (serialLent)
        m_window.session().noteOwedElsewhere();
}

bool MainWindowLender::reconnect()
{
    if (m_gatewayLine)
        return m_gatewayLine->open(m_settings).ok();
    if (!m_line)
        return false;
    // The port object still holds the settings it was opened with; the borrower's own never reach it.
    cComm& comm = m_window.comm();
    comm.CloseComm();
    const qint32 status = comm.ReopenComm();
    m_window.lendPort(true, m_borrower); // opening resumed the window's reading
    return status == cComm::Opened && m_line->open(m_settings).ok();
}
