#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <array>
#include <chrono>

class Clock;
class Timer;

// One serial port: opens it with the user's line settings, writes whole frames and collects the
// reply by polling on a timer lent by its owner. A frame is complete once the line has been silent
// for more than RecvTimeout after the poll that took its last bytes; OnComm then tells every
// subscriber, in the order they connected, and the owner takes the bytes with GetData.
class cComm : public QObject {
    Q_OBJECT
public:
    enum OpenStatus : qint32 { Opened = 0, Refused = 1, AlreadyOpen = 2, BaudUnsupported = 3 };

    struct CommParamRecord {
        qint16 PortOpen = 0; // Boolean as a 16-bit word: 0 false, -1 true
        qint32 Port = 1;
        qint16 Baud = 12; // 9600 bit/s
        qint16 Parity = 0;
        qint16 ByteSize = 3; // 8 data bits
        qint16 StopBits = 0; // one stop bit
        qint16 Hw = 0;
        qint16 Sw = 0;
        qint16 Dtr = 1;
        qint16 Rts = 1;
    };

    static constexpr std::chrono::milliseconds kPollInterval{50};
    static constexpr qint32 kRecvTimeoutMs = 100;
    static constexpr int kReadBuffSize = 1024;
    static constexpr int kDataBuffSize = 20480;
    static constexpr int kPortListSize = 100;

    explicit cComm(Clock& clock, QObject* parent = nullptr);
    ~cComm() override;

    void InitObject(Timer* oFrmTimer);
    qint32 GetComPortList(QVector<qint32>& outComPortList);
    qint32 OpenComm(qint32 ComPort, qint32 Baudrate, qint32 StopBit, qint32 Parity);
    // Opens the port of the last OpenComm again with the same line settings (its adapter came back).
    qint32 ReopenComm();
    void CloseComm();
    // What sio_write returned: the number of bytes written or a negative SioStatus.
    qint32 SendData(const QByteArray& arrData);
    QByteArray GetData();

    qint32 DataLen() const { return m_DataLen; }
    bool PortOpen() const { return m_CommParam.PortOpen != 0; }
    const CommParamRecord& CommParam() const { return m_CommParam; }
    qint32 RecvTimeout() const { return m_RecvTimeout; }

signals:
    void OnComm();
    void OnSend(const QByteArray& SendBytes);
    // A read failed for the first time since the port was opened (adapter unplugged, far end gone).
    void OnLost(int status);

private:
    void onTimerTick();
    bool ConfigPort();
    qint32 openConfigured();
    void appendReceived(int n);

    Clock& m_clock;
    QPointer<Timer> m_oTimer;

    std::array<quint8, kReadBuffSize> m_ReadBuff{};
    qint32 m_LastRecvTick = 0;
    bool m_RecvIdle = true;
    qint32 m_RecvTimeout = kRecvTimeoutMs;
    std::array<quint8, kDataBuffSize> m_DataBuff{};
    qint32 m_DataLen = 0;
    CommParamRecord m_CommParam;
    int m_LastReadError = 0;
};
