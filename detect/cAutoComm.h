#pragma once

#include "device/ReplyTiming.h"
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class Clock;
class Timer;
class cComm;

// Finds the port and baud rate at which a module answers: COM1 to COM16, on each port the rates of
// BaudList in ascending order. Each try opens the borrowed port object at one rate, writes the probe
// and waits for a complete reply or for the end of the try's wait. The sweep runs only on the ticks
// of the borrowed timer and on the port object's OnComm; it subscribes to both and owns neither.
//
// Differences from a bare open-probe-wait loop, each one because it otherwise reports wrong results:
// - The wait of a try also covers a module's turnaround (up to 250 ms after the probe) and the time
//   the port object takes to announce a frame (its silence time after the poll that took the last
//   byte), so a reply is reported with its own try.
// - A rate the port object cannot set (56000) moves on to the next rate of the same port; only a
//   port that cannot be opened at all moves on to the next port.
// - Bytes left over from earlier tries are discarded before each probe, and bytes that fail the
//   CRC end the try as silent instead of counting as a reply.
//
// A lent object that is gone (or was never lent) or an empty probe cannot be worked around: where
// the sweep needs such an object it ends at once, emitting Failed and then AllOK, with the port
// closed and the timer disabled. Steps that only tidy up (closing, re-opening) skip a missing port
// object silently and let the next step that needs it report.
class cAutoComm : public QObject {
    Q_OBJECT
public:
    enum DetectStateCode : qint32 { Idle = 0, StartTry = 1, Waiting = 2, ReplyComplete = 3 };
    enum class Failure { None, NoPortObject, NoTimer, EmptyProbe };

    static constexpr qint32 kPortCount = 16;
    static constexpr int kStartInterval = 300; // first tick after StartAutoDetect
    static constexpr int kReplyInterval = 300; // from OnComm to taking the reply
    static constexpr int kRearmInterval = 10;  // from the end of one try to the next
    static constexpr int kMinProbeTime = 100;
    // How long after the probe's end a module may take to start its reply and still be found at
    // its own rate.
    static constexpr int kTurnaroundAllowance = int(ReplyTiming::kTurnaround.count());

    explicit cAutoComm(Clock& clock, QObject* parent = nullptr);

    // Borrows the port object and the timer; either may be null, which the sweep reports when it
    // needs the object. Closes the port and leaves the timer disabled at 300 ms.
    void InitComm(cComm* oFrmComm, Timer* oFrmTimer, const QByteArray& arrSendBuff);
    void StartAutoDetect();

    // The frame codec, the same implementation as everywhere else in the tool.
    bool CheckCRC(const QByteArray& Data, int Nums) const;
    void GetCRC(const QByteArray& Data, int Nums, char& crcL, char& crcH) const;
    QString GetHEXString(const QByteArray& bData) const;
    // Empty for text that cannot be converted.
    QByteArray GetByteArrForHexString(const QString& inHexString, const QString& Delimiter) const;

    qint32 ComPort() const { return m_ComPort; }
    // The rate of the current try; 0 while no try is current (BaudIndex -1: before the first try
    // and after a sweep that ended after COM16). 0 matches no entry of a baud list.
    qint32 Baudrate() const;
    qint32 BaudIndex() const { return m_BaudIndex; }
    qint32 DetectState() const { return m_DetectState; }
    const QVector<qint32>& BaudList() const { return m_BaudList; }
    Failure LastFailure() const { return m_failure; }
    static QString describe(Failure failure);

    // The time the probe takes on the line with the module's answer: 4.5 character times per probe
    // byte, at least 100 ms.
    static qint32 ProbeTime(int probeBytes, qint32 baud);
    // ProbeTime, the module's turnaround allowance, and what the port object needs to announce a
    // frame whose last byte came in: its silence time and two polls.
    static qint32 TryWait(int probeBytes, qint32 baud);

signals:
    // A reply arrived. isContinue is false on entry; a handler sets it to go on sweeping. Both
    // are references, so connect directly.
    void RecvData(QByteArray& outData, bool& isContinue);
    void StartDetect(qint32 CurCommPort, qint32 CurBaudrate);
    void EndDetect(qint32 CurCommPort, qint32 CurBaudrate, bool isOK);
    void AllOK();
    // The sweep could not go on; AllOK follows at once.
    void Failed(cAutoComm::Failure failure);

private:
    void oComm_OnComm();
    void oTimer_Tick();

    void startNextTry();
    bool sendProbe();
    void waitRanOut();
    void replyComplete();
    bool moveToNextPort();
    bool rearm();
    void finish();
    void fail(Failure failure);

    Clock& m_clock;
    QPointer<cComm> m_oComm;
    QPointer<Timer> m_oTimer;
    qint32 m_DetectState = Idle;
    QVector<qint32> m_BaudList;
    qint32 m_ComPort = 0;
    qint32 m_BaudIndex = -1;
    QByteArray m_SendBuff;
    QByteArray m_outData;
    bool m_isContinue = false;
    Failure m_failure = Failure::None;
};
