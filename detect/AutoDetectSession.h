#pragma once

#include "detect/cAutoComm.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class Clock;
class DetectView;
class Timer;
class cComm;

// The main window's side of auto-detection: the Command1 click, the monitor lines of every try and
// the selection of the port and rate where a module answered. The window owns one session and
// implements DetectView; the session holds the auto-detector oAC, renewed for every sweep and
// released when it ends.
//
// The window lends its reply timer Timer1 for the sweep. Its own Timer1 tick handler (which only
// disables Timer1 while PendingCmd is -1) must be connected before start() is first called, so
// that on every tick it runs before the auto-detector's and the auto-detector's re-arming stands.
class AutoDetectSession : public QObject {
    Q_OBJECT
public:
    AutoDetectSession(Clock& clock, DetectView& view, QObject* parent = nullptr);
    // Releases the auto-detector as the end of a sweep does: its own handler may still be running.
    ~AutoDetectSession() override;

    // 00 03 00 00 00 05 and its CRC: station 0, read five holding registers from 0.
    static QByteArray probeFrame();

    // Command1 after the window has blanked its fields and set PendingCmd to -1: disables the
    // button and starts a sweep with a new auto-detector on the window's port object and Timer1.
    void start(cComm& oComm, Timer& timer1);
    bool running() const { return m_running; }
    // oAC: created with the session (the window's load), renewed by every start(), null once a
    // sweep has ended.
    cAutoComm* autoDetector() const { return m_oAC; }
    // Why the last sweep stopped early; Failure::None when it ran to its end.
    cAutoComm::Failure lastFailure() const { return m_lastFailure; }

    // Monitor texts.
    static QString startDetectText(qint32 port, qint32 baud);
    static QString endDetectText(qint32 port, qint32 baud, bool isOK);
    static QString recvDataText(const QString& replyHex);
    static QString allOKText();
    // Added before allOKText() when no module answered.
    static QString nothingFoundText();

    // The ComboPort entry whose number equals port, the first Combt entry whose text reads as a
    // number equal to baud; -1 when there is none.
    static int comPortEntryFor(const QStringList& entries, qint32 port);
    static int baudEntryFor(const QStringList& entries, qint32 baud);

private:
    void oAC_RecvData(QByteArray& outData, bool& isContinue);
    void oAC_StartDetect(qint32 CurCommPort, qint32 CurBaudrate);
    void oAC_EndDetect(qint32 CurCommPort, qint32 CurBaudrate, bool isOK);
    void oAC_AllOK();
    void oAC_Failed(cAutoComm::Failure failure);

    void releaseAutoDetector();
    void selectFound();

    Clock& m_clock;
    DetectView& m_view;
    QPointer<cAutoComm> m_oAC;
    QPointer<cComm> m_lentComm;
    QPointer<Timer> m_lentTimer;
    bool m_running = false;
    bool m_found = false;
    cAutoComm::Failure m_lastFailure = cAutoComm::Failure::None;
};
