/*
 * Runs one auto-detect sweep at a time for the main window and shows its course there. Control
 * enters at start(), which hands the probe, the lent port object and the lent timer to a new
 * cAutoComm, and comes back through the directly connected oAC_ handlers. A reply sets m_found and
 * a forced stop sets m_lastFailure; oAC_AllOK reads both, then releases the detector and gives the
 * button back. Monitor texts and list lookups are pure functions of their arguments.
 */
#include "detect/AutoDetectSession.h"

#include "base/Timer.h"
#include "detect/DetectView.h"
#include "protocol/FrameCodec.h"
#include "serial/cComm.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcDetect, "kt70.detect")

const QString kProbeText = QStringLiteral("00 03 00 00 00 05");
const QString kComPrefix = QStringLiteral("COM");

} // namespace

AutoDetectSession::AutoDetectSession(Clock& clock, DetectView& view, QObject* parent)
    : QObject(parent), m_clock(clock), m_view(view), m_oAC(new cAutoComm(clock))
{
}

AutoDetectSession::~AutoDetectSession()
{
    // The detector has no QObject parent and QPointer does not own it, so nothing else would
    // delete it.
    releaseAutoDetector();
}

QByteArray AutoDetectSession::probeFrame()
{
    return AppendCRC(GetByteArrForHexString(kProbeText, QStringLiteral(" ")).bytes);
}

void AutoDetectSession::start(cComm& oComm, Timer& timer1)
{
    const QByteArray probe = probeFrame();
    m_view.setDetectButtonEnabled(false);

    // Drops the detector made by the constructor or left by a sweep still running, so that two
    // detectors never act on the same timer and port object.
    releaseAutoDetector();
    // Not a child: the session may go (the window closes) while the auto-detector's handler runs.
    m_oAC = new cAutoComm(m_clock);
    // Kept only so that releaseAutoDetector can cut the detector's subscriptions to them; as
    // QPointers they turn null if the window destroys the objects first.
    m_lentComm = &oComm;
    m_lentTimer = &timer1;
    m_running = true;
    m_found = false;
    m_lastFailure = cAutoComm::Failure::None;
    // Direct connections: RecvData lends its arguments by reference.
    connect(m_oAC, &cAutoComm::RecvData, this, &AutoDetectSession::oAC_RecvData, Qt::DirectConnection);
    connect(m_oAC, &cAutoComm::StartDetect, this, &AutoDetectSession::oAC_StartDetect, Qt::DirectConnection);
    connect(m_oAC, &cAutoComm::EndDetect, this, &AutoDetectSession::oAC_EndDetect, Qt::DirectConnection);
    connect(m_oAC, &cAutoComm::AllOK, this, &AutoDetectSession::oAC_AllOK, Qt::DirectConnection);
    connect(m_oAC, &cAutoComm::Failed, this, &AutoDetectSession::oAC_Failed, Qt::DirectConnection);
    // InitComm has to come first: it stores the timer that StartAutoDetect enables and sets its
    // interval. The tries themselves run later, on timer ticks.
    m_oAC->InitComm(&oComm, &timer1, probe);
    m_oAC->StartAutoDetect();
}

QString AutoDetectSession::startDetectText(qint32 port, qint32 baud)
{
    return QCoreApplication::translate("AutoDetectSession", "开始检测: COM-%1, 波特率 = %2")
        .arg(port)
        .arg(baud);
}

QString AutoDetectSession::endDetectText(qint32 port, qint32 baud, bool isOK)
{
    const QString outcome = isOK ? QCoreApplication::translate("AutoDetectSession", "通讯正常")
                                 : QCoreApplication::translate("AutoDetectSession", "通讯超时");
    return QCoreApplication::translate("AutoDetectSession", "完成检测: COM-%1, 波特率 = %2, %3")
        .arg(port)
        .arg(baud)
        .arg(outcome);
}

QString AutoDetectSession::recvDataText(const QString& replyHex)
{
    return QCoreApplication::translate("AutoDetectSession", "收到: \r\n    ") + replyHex;
}

QString AutoDetectSession::allOKText()
{
    return QCoreApplication::translate("AutoDetectSession", "检测完成!");
}

QString AutoDetectSession::nothingFoundText()
{
    return QCoreApplication::translate("AutoDetectSession",
                                       "未找到模块: 没有模块应答. 请检查接线和电源, 线上只接一个模块, "
                                       "并关闭占用串口的其他程序后再试");
}

int AutoDetectSession::comPortEntryFor(const QStringList& entries, qint32 port)
{
    for (int i = 0; i < entries.size(); ++i) {
        const QString& entry = entries[i];
        bool ok = false;
        // Comparing numbers keeps COM10 from matching port 1. A failed toInt returns 0, so ok must
        // also hold, or an entry such as COMx would match port 0.
        if (entry.startsWith(kComPrefix) && entry.mid(kComPrefix.size()).toInt(&ok) == port && ok)
            return i;
    }
    return -1;
}

int AutoDetectSession::baudEntryFor(const QStringList& entries, qint32 baud)
{
    for (int i = 0; i < entries.size(); ++i) {
        bool ok = false;
        // Baudrate() is 0 when no try is current, the same 0 that toInt gives for text that is no
        // number; ok tells the two apart.
        if (entries[i].trimmed().toInt(&ok) == baud && ok)
            return i;
    }
    return -1;
}

void AutoDetectSession::oAC_RecvData(QByteArray& outData, bool& isContinue)
{
    m_view.AddMonitorLine(recvDataText(m_oAC->GetHEXString(outData)));
    // One module on the line: the first reply ends the sweep.
    isContinue = false;
    m_found = true;
    // Done here because the port and rate are read from the detector, and m_oAC is null once
    // oAC_AllOK has run.
    selectFound();
}

void AutoDetectSession::selectFound()
{
    // A port or rate missing from its list gives -1 and leaves that list's selection as it was;
    // the two are handled independently.
    const int port = comPortEntryFor(m_view.comPortEntries(), m_oAC->ComPort());
    if (port >= 0)
        m_view.selectComPortEntry(port);
    const int baud = baudEntryFor(m_view.baudEntries(), m_oAC->Baudrate());
    if (baud >= 0)
        m_view.selectBaudEntry(baud);
}

void AutoDetectSession::oAC_StartDetect(qint32 CurCommPort, qint32 CurBaudrate)
{
    m_view.AddMonitorLine(startDetectText(CurCommPort, CurBaudrate));
}

void AutoDetectSession::oAC_EndDetect(qint32 CurCommPort, qint32 CurBaudrate, bool isOK)
{
    m_view.AddMonitorLine(endDetectText(CurCommPort, CurBaudrate, isOK));
}

void AutoDetectSession::oAC_AllOK()
{
    // Failed is emitted before AllOK, so a sweep that was stopped early is already marked here and
    // is not reported as one in which no module answered.
    if (!m_found && m_lastFailure == cAutoComm::Failure::None)
        m_view.AddMonitorLine(nothingFoundText());
    m_view.AddMonitorLine(allOKText());
    releaseAutoDetector();
    m_running = false;
    m_view.setDetectButtonEnabled(true);
}

void AutoDetectSession::oAC_Failed(cAutoComm::Failure failure)
{
    // Only the cause is recorded; the AllOK that follows does the release and the button.
    m_lastFailure = failure;
    qCWarning(lcDetect).noquote() << cAutoComm::describe(failure);
}

// AllOK comes from inside the auto-detector's own handler, and the window may close while that
// handler lets events run, so the object goes only once that handler has returned; its
// subscriptions go at once, so that no later tick or frame reaches it.
void AutoDetectSession::releaseAutoDetector()
{
    // Makes a second call harmless, as when the session is destroyed after a sweep has already
    // ended.
    if (!m_oAC)
        return;
    if (m_lentComm)
        disconnect(m_lentComm, nullptr, m_oAC, nullptr);
    if (m_lentTimer)
        disconnect(m_lentTimer, nullptr, m_oAC, nullptr);
    // The detector lives on until deleteLater takes effect and may still emit from its running
    // handler; without this its signals would reach a session that has let go of it or is being
    // destroyed.
    disconnect(m_oAC, nullptr, this, nullptr);
    m_oAC->deleteLater();
    m_oAC = nullptr;
}
