/*
 * Sweeps ports and rates as a state machine moved on by the timer's tick and the port object's
 * OnComm. A StartTry tick opens the port and sends the probe, which leads to Waiting; OnComm turns
 * that into ReplyComplete, and the next tick either takes the reply or ends the try as silent.
 * rearm() leads back to StartTry, while finish() and fail() lead to Idle and emit AllOK. InitComm
 * must run before StartAutoDetect, and one timer serves every delay, so each step sets its own
 * interval.
 */
#include "detect/cAutoComm.h"

#include "base/Clock.h"
#include "base/Rounding.h"
#include "base/Timer.h"
#include "device/RegisterMap.h"
#include "protocol/FrameCodec.h"
#include "serial/cComm.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

cAutoComm::cAutoComm(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_BaudList(kSweepBaudRates.begin(), kSweepBaudRates.end())
{
}

void cAutoComm::InitComm(cComm* oFrmComm, Timer* oFrmTimer, const QByteArray& arrSendBuff)
{
    if (oFrmComm)
        oFrmComm->CloseComm();
    if (oFrmTimer) {
        oFrmTimer->setEnabled(false);
        oFrmTimer->setInterval(kStartInterval);
    }
    // Without these two disconnects, a second InitComm with the same objects would have every tick
    // and every OnComm handled twice.
    if (m_oComm)
        disconnect(m_oComm, nullptr, this, nullptr);
    if (m_oTimer)
        disconnect(m_oTimer, nullptr, this, nullptr);
    m_oComm = oFrmComm;
    m_oTimer = oFrmTimer;
    // OnSend needs no handler here: the sweep learns nothing from its own probe.
    if (oFrmComm)
        connect(oFrmComm, &cComm::OnComm, this, &cAutoComm::oComm_OnComm);
    if (oFrmTimer)
        connect(oFrmTimer, &Timer::Tick, this, &cAutoComm::oTimer_Tick);
    m_SendBuff = arrSendBuff;
    m_DetectState = Idle;
    m_ComPort = 0;
    m_BaudIndex = -1;
}

void cAutoComm::StartAutoDetect()
{
    m_DetectState = StartTry;
    m_ComPort = 0;
    m_BaudIndex = -1;
    m_failure = Failure::None;
    // Here fail() emits Failed and AllOK from inside this call, so handlers must be connected
    // before it.
    if (!m_oTimer)
        return fail(Failure::NoTimer);
    // No interval is set here: the first tick comes after kStartInterval because InitComm left the
    // timer at that value.
    m_oTimer->setEnabled(true);
}

bool cAutoComm::CheckCRC(const QByteArray& Data, int Nums) const
{
    // The leading :: picks the codec's free function; without it the method would call itself
    // without end.
    return ::CheckCRC(Data, Nums);
}

void cAutoComm::GetCRC(const QByteArray& Data, int Nums, char& crcL, char& crcH) const
{
    ::GetCRC(Data, Nums, crcL, crcH);
}

QString cAutoComm::GetHEXString(const QByteArray& bData) const
{
    return ::GetHEXString(bData);
}

QByteArray cAutoComm::GetByteArrForHexString(const QString& inHexString, const QString& Delimiter) const
{
    return ::GetByteArrForHexString(inHexString, Delimiter).bytes;
}

qint32 cAutoComm::Baudrate() const
{
    return m_BaudIndex >= 0 && m_BaudIndex < m_BaudList.size() ? m_BaudList[m_BaudIndex] : 0;
}

QString cAutoComm::describe(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::NoPortObject:
        return QStringLiteral("auto-detect stopped: the port object is gone");
    case Failure::NoTimer:
        return QStringLiteral("auto-detect stopped: its timer is gone");
    case Failure::EmptyProbe:
        return QStringLiteral("auto-detect stopped: the probe frame is empty");
    }
    return {};
}

qint32 cAutoComm::ProbeTime(int probeBytes, qint32 baud)
{
    if (baud <= 0)
        return kMinProbeTime;
    // Ten bits are counted per character. A probe of 8 bytes at 300 baud gives 80 / 300 * 4.5 *
    // 1000 = 1200 ms; at 9600 baud it gives 37.5 ms, which the minimum raises to 100.
    const double ms = double(probeBytes * 10) / baud * 4.5 * 1000;
    return std::max(qint32(roundHalfEven(ms)), qint32(kMinProbeTime));
}

qint32 cAutoComm::TryWait(int probeBytes, qint32 baud)
{
    // Without this share a reply could be complete on the line but not yet announced when the wait
    // ends, and waitRanOut would close the port on it.
    const qint32 announce = cComm::kRecvTimeoutMs + 2 * qint32(cComm::kPollInterval.count());
    return ProbeTime(probeBytes, baud) + kTurnaroundAllowance + announce;
}

void cAutoComm::oComm_OnComm()
{
    if (!m_oTimer) {
        if (m_DetectState != Idle)
            fail(Failure::NoTimer);
        return;
    }
    // Replaces what is left of the try's wait with the shorter reply interval, so the next tick
    // goes to replyComplete instead of waitRanOut.
    m_oTimer->setEnabled(false);
    m_oTimer->setInterval(kReplyInterval);
    m_oTimer->setEnabled(true);
    m_DetectState = ReplyComplete;
}

void cAutoComm::oTimer_Tick()
{
    if (!m_oTimer) {
        if (m_DetectState != Idle)
            fail(Failure::NoTimer);
        return;
    }
    // Makes every tick a single shot: a step that needs another tick arms the timer itself, and a
    // tick in Idle just leaves it disabled.
    m_oTimer->setEnabled(false);
    switch (m_DetectState) {
    case StartTry:
        startNextTry();
        break;
    case Waiting:
        waitRanOut();
        break;
    case ReplyComplete:
        replyComplete();
        break;
    default:
        break;
    }
}

void cAutoComm::startNextTry()
{
    if (!moveToNextPort())
        return;
    // moveToNextPort leaves -1 on a new port, so this gives index 0 there and the next higher rate
    // on the same port.
    ++m_BaudIndex;
    emit StartDetect(m_ComPort, Baudrate());

    int status = cComm::Refused;
    if (m_oComm) {
        m_oComm->CloseComm();
        m_clock.processEvents();
    }
    // The window events just run may have taken the port object away.
    if (m_oComm)
        status = m_oComm->OpenComm(m_ComPort, Baudrate(), 0, 0);
    if (!m_oComm)
        return fail(Failure::NoPortObject);
    if (m_oComm->PortOpen()) {
        sendProbe();
        return;
    }
    // Emitted before m_BaudIndex may jump to the last rate, so that the rate reported is the one
    // that was tried.
    emit EndDetect(m_ComPort, Baudrate(), false);
    // A port that will not open costs its remaining rates; a rate the port object has no code for
    // costs only itself, so that the rates above it are still tried.
    if (status != cComm::BaudUnsupported)
        m_BaudIndex = qint32(m_BaudList.size()) - 1;
    rearm();
}

// Step 1 of a try: on to the next port after the last rate of a port. False when the sweep is over.
bool cAutoComm::moveToNextPort()
{
    // Port 0 means that no try has been made yet, so the first call falls through and moves to
    // COM1.
    if (m_BaudIndex != qint32(m_BaudList.size()) - 1 && m_ComPort != 0)
        return true;
    m_BaudIndex = -1;
    ++m_ComPort;
    // After the last rate of COM16 the port number becomes 17 and the sweep finishes; ComPort()
    // then stays at 17 and Baudrate() is 0.
    if (m_ComPort <= kPortCount)
        return true;
    finish();
    return false;
}

bool cAutoComm::sendProbe()
{
    if (m_SendBuff.isEmpty()) {
        fail(Failure::EmptyProbe);
        return false;
    }
    // Whatever earlier tries left in the port object would otherwise be joined to this try's reply.
    m_oComm->GetData();
    m_oComm->SendData(m_SendBuff);
    m_clock.processEvents();
    m_DetectState = Waiting;
    // Tested after processEvents, because the events just run may have destroyed the lent timer.
    if (!m_oTimer) {
        fail(Failure::NoTimer);
        return false;
    }
    m_oTimer->setEnabled(false);
    m_oTimer->setInterval(TryWait(int(m_SendBuff.size()), Baudrate()));
    m_oTimer->setEnabled(true);
    return true;
}

void cAutoComm::waitRanOut()
{
    if (m_oComm)
        m_oComm->CloseComm();
    // If the timer is gone, rearm() has already emitted Failed and AllOK, so no EndDetect may
    // follow. It leaves port and rate untouched, so the signal still names the try that ended.
    if (rearm())
        emit EndDetect(m_ComPort, Baudrate(), false);
}

void cAutoComm::replyComplete()
{
    m_outData = m_oComm ? m_oComm->GetData() : QByteArray();
    m_isContinue = false;
    // Bytes that fail the check are noise (a wrong rate, a stray frame): the try ends as if silent.
    if (!CheckCRC(m_outData, int(m_outData.size())))
        return waitRanOut();
    if (m_oComm)
        m_oComm->CloseComm();
    // The handler may change m_isContinue through the reference; it is read only after both
    // signals. When it stays false, finish() keeps m_ComPort and m_BaudIndex at the try that was
    // answered.
    emit RecvData(m_outData, m_isContinue);
    emit EndDetect(m_ComPort, Baudrate(), true);
    if (m_isContinue)
        rearm();
    else
        finish();
}

bool cAutoComm::rearm()
{
    if (!m_oTimer) {
        fail(Failure::NoTimer);
        return false;
    }
    // The next try starts from a tick rather than a direct call, so the event loop runs between
    // tries and the stack does not grow along the sweep.
    m_oTimer->setEnabled(false);
    m_oTimer->setInterval(kRearmInterval);
    m_oTimer->setEnabled(true);
    m_DetectState = StartTry;
    return true;
}

void cAutoComm::finish()
{
    m_DetectState = Idle;
    if (m_oTimer)
        m_oTimer->setEnabled(false);
    emit AllOK();
}

void cAutoComm::fail(Failure failure)
{
    m_failure = failure;
    if (m_oComm)
        m_oComm->CloseComm();
    // Idle is set and the timer disabled before the signals go out, so handlers see a sweep that
    // has ended. Failed comes first to give them the cause before AllOK.
    m_DetectState = Idle;
    if (m_oTimer)
        m_oTimer->setEnabled(false);
    emit Failed(failure);
    emit AllOK();
}
