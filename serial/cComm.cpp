/*
 * Runs one serial port: opens and configures it through the sio_ functions, polls it from a timer
 * and gathers what arrives until the line falls silent. Each tick moves bytes from the read buffer
 * to the data buffer; once the silence exceeds the receive timeout, OnComm tells the listener to
 * fetch them with GetData(). InitObject() has to supply the timer before the port is opened,
 * because a successful open is what starts the polling.
 */
#include "serial/cComm.h"

#include "base/Clock.h"
#include "base/Rounding.h"
#include "base/Timer.h"
#include "serial/Global.h"
#include "serial/Sio.h"

#include <algorithm>

namespace {

constexpr int kModeByteSize8 = BIT_8;

// A value other than 0 or 1 keeps the setting of the previous open.
qint16 stopBitsField(qint32 stopBit, qint16 current)
{
    switch (stopBit) {
    case 0:
        return STOP_1;
    case 1:
        return STOP_2;
    default:
        return current;
    }
}

qint16 parityField(qint32 parity, qint16 current)
{
    switch (parity) {
    case 0:
        return P_NONE;
    case 1:
        return P_ODD;
    case 2:
        return P_EVEN;
    default:
        return current;
    }
}

} // namespace

cComm::cComm(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    Global::InitTables();
}

cComm::~cComm()
{
    if (m_oTimer)
        m_oTimer->setEnabled(false);
    CloseComm();
}

// Dropping the old connection first keeps a second call, even with the same timer, from handling
// each tick twice. The timer must not be null and stays stopped until a port opens.
void cComm::InitObject(Timer* oFrmTimer)
{
    if (m_oTimer)
        disconnect(m_oTimer, nullptr, this, nullptr);
    oFrmTimer->setEnabled(false);
    oFrmTimer->setInterval(int(kPollInterval.count()));
    m_oTimer = oFrmTimer;
    connect(oFrmTimer, &Timer::Tick, this, &cComm::onTimerTick);
}

// The list has a fixed length with zeros after the ports found: if only COM1 and COM4 open, it
// starts 1, 4, 0 and the result is 2.
qint32 cComm::GetComPortList(QVector<qint32>& outComPortList)
{
    outComPortList = QVector<qint32>(kPortListSize, 0);
    qint32 count = 0;
    for (qint32 n = 1; n <= kPortListSize; ++n) {
        if (sio_open(n) == SIO_OK)
            outComPortList[count++] = n;
        sio_close(n);
    }
    return count;
}

qint32 cComm::OpenComm(qint32 ComPort, qint32 Baudrate, qint32 StopBit, qint32 Parity)
{
    if (PortOpen())
        return AlreadyOpen;
    // Stored before anything can fail, so that ReopenComm() can repeat this attempt with the same
    // port and settings.
    m_CommParam.Port = ComPort;
    m_CommParam.Baud = qint16(Global::GetBaudCode(Baudrate));
    m_CommParam.ByteSize = kModeByteSize8;
    m_CommParam.StopBits = stopBitsField(StopBit, m_CommParam.StopBits);
    m_CommParam.Parity = parityField(Parity, m_CommParam.Parity);
    if (m_CommParam.Baud == -1)
        return BaudUnsupported;
    return openConfigured();
}

qint32 cComm::ReopenComm()
{
    if (PortOpen())
        return AlreadyOpen;
    if (m_CommParam.Baud == -1)
        return BaudUnsupported;
    return openConfigured();
}

qint32 cComm::openConfigured()
{
    if (m_oTimer)
        m_oTimer->setEnabled(false);
    // ConfigPort() runs only if the open succeeded. Closing after a refused setting releases the
    // device, which would otherwise stay held and make the next attempt fail as busy.
    if (sio_open(m_CommParam.Port) != SIO_OK || !ConfigPort()) {
        sio_close(m_CommParam.Port);
        return Refused;
    }
    m_CommParam.PortOpen = -1;
    m_LastReadError = 0;
    if (m_oTimer)
        m_oTimer->setEnabled(true);
    return Opened;
}

bool cComm::ConfigPort()
{
    const CommParamRecord& p = m_CommParam;
    // The fields occupy separate bits: even parity, 8 data bits and one stop bit give 0x18 | 0x03
    // | 0x00 = 0x1B.
    if (sio_ioctl(p.Port, p.Baud, p.Parity | p.ByteSize | p.StopBits) != SIO_OK)
        return false;
    const int flow = (p.Hw == 1 ? FLOW_HW : 0) | (p.Sw == 1 ? FLOW_SW : 0);
    if (sio_flowctrl(p.Port, flow) != SIO_OK)
        return false;
    if (sio_DTR(p.Port, p.Dtr) != SIO_OK)
        return false;
    // Under hardware flow control the handshake drives RTS, so it is not set by hand.
    if (p.Hw == 0 && sio_RTS(p.Port, p.Rts) != SIO_OK)
        return false;
    // Three character times, but never less than 100 ms: 100 ms for every rate in the table.
    const int baud = sio_getbaud(p.Port);
    // At 50 bit/s this is 20, tripled to 60; at 9600 it rounds to 0, is raised to 1 and tripled to
    // 3. Both end at the 100 ms floor.
    qint32 d = baud > 0 ? qint32(roundHalfEven(1000.0 / baud)) : 1;
    d = std::max(d, 1) * 3;
    sio_SetWriteTimeouts(p.Port, std::max(d, 100));
    return true;
}

// The timer keeps running and the settings stay, so the silence after the last bytes can still
// raise OnComm, and ReopenComm() still knows the port.
void cComm::CloseComm()
{
    sio_close(m_CommParam.Port);
    m_CommParam.PortOpen = 0;
}

// Returns the byte count or a negative SioStatus. OnSend is emitted in either case, after the
// saved timeout is back in place.
qint32 cComm::SendData(const QByteArray& arrData)
{
    const int port = m_CommParam.Port;
    int saved = 0;
    sio_GetWriteTimeouts(port, saved);
    // Long enough for 256 characters twice over at the current rate.
    const int baud = sio_getbaud(port);
    double t = baud > 0 ? 1000.0 / baud : 1.0;
    if (t < 1)
        t = 1;
    // At 50 bit/s this allows 20 * 512 = 10240 ms; from 1000 bit/s up the floor of 1 makes it 512
    // ms.
    sio_SetWriteTimeouts(port, qint32(roundHalfEven(t * 256 * 2)));
    const int written = sio_write(port, arrData.constData(), int(arrData.size()));
    sio_SetWriteTimeouts(port, saved);
    emit OnSend(arrData);
    return written;
}

QByteArray cComm::GetData()
{
    // With nothing received the copy still has one element: the first cell of the buffer.
    const int n = std::max(m_DataLen, 1);
    QByteArray out(reinterpret_cast<const char*>(m_DataBuff.data()), n);
    m_DataLen = 0;
    return out;
}

void cComm::appendReceived(int n)
{
    // A device that talks without pause would overrun the buffer: the bytes that no longer fit
    // are dropped, and the frame they belonged to then fails its check.
    const int room = kDataBuffSize - m_DataLen;
    const int kept = std::min(n, room);
    std::copy_n(m_ReadBuff.begin(), kept, m_DataBuff.begin() + m_DataLen);
    m_DataLen += kept;
}

void cComm::onTimerTick()
{
    const int n = sio_read(m_CommParam.Port, reinterpret_cast<char*>(m_ReadBuff.data()), kReadBuffSize);
    if (n > 0) {
        appendReceived(std::min(n, kReadBuffSize));
        m_RecvIdle = false;
        m_LastRecvTick = qint32(m_clock.tickCount());
    } else if (n == SIO_IOERROR && PortOpen() && m_LastReadError == 0) {
        // Set before the signal so that a loss is reported once per open, and so that a listener
        // which reopens the port at once keeps the cleared value.
        m_LastReadError = n;
        emit OnLost(n);
    }
    // The difference is taken unsigned so that it stays right across the tick counter's wrap.
    const quint32 silent = m_clock.tickCount() - quint32(m_LastRecvTick);
    // With the last bytes at tick 0xFFFFFFF0 and the counter now at 0x10, silent is 32. The idle
    // flag limits OnComm to one per burst and is set before the signal, in case a listener lets
    // further ticks run.
    if (!m_RecvIdle && silent > quint32(m_RecvTimeout)) {
        m_RecvIdle = true;
        emit OnComm();
    }
}
