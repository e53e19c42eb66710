#pragma once

#include "device/Frame.h"
#include "device/LineSettle.h"
#include "device/Outcome.h"
#include "device/ReplyTiming.h"
#include "session/RequestOutcome.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class Timer;
class cComm;
struct DecodedReply;

// One request at a time on the window's port object: sends the frame, waits for its reply and
// decodes it under the code the request awaited (PendingCmd), then reports what became of it.
//
// The reply timer Timer1 paces the window's requests as it always has: each OnComm restarts it (300 ms),
// its tick takes the bytes and parses them, and PendingCmd -1 (a sweep, which borrows Timer1) silences
// both. Beside it a reply window, opened when a frame goes out and derived from the rate and the
// request, decides that nothing came; a frame that completes after it closed is reported late and
// dropped, and a request sent while another still waits replaces it, so that no reply is ever
// decoded into the fields of a request it does not answer. After a request that got no reply, the
// next one that could take that reply for its own waits until the line has settled (LineSettle, as in
// the device core's engine); the replies are matched by the core's rule (replyMismatch).
class RequestSession : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kReplyDelay{300};
    // How long a module may take between the end of a request and the start of its reply.
    static constexpr std::chrono::milliseconds kTurnaround = ReplyTiming::kTurnaround;
    // Sent, or held until the line has settled after a missed reply (sent then on its own).
    enum class SendResult { Sent, PortClosed, WriteFailed, Held };

    explicit RequestSession(Clock& clock, QObject* parent = nullptr);
    ~RequestSession() override;

    // The port object whose OnComm drives the reply timer; null forgets it (the window's unload).
    void attach(cComm* comm);
    // Whether temperatures are read in hundredths, asked at each decode (the window's temp_High).
    void setTempHigh(std::function<bool()> tempHigh) { m_tempHigh = std::move(tempHigh); }

    // Sends a framed request (CRC included). label names it in the monitor.
    SendResult send(const Frame& frame, const QString& label);
    SendResult send(const QByteArray& frame, const QString& label)
    {
        return send(Frame::fromBytes(frame), label);
    }
    // A sweep takes the line: the waiting request, if any, is reported cancelled; a held one is dropped.
    void cancel();
    // Stops both timers for good: nothing is parsed once the window has gone.
    void shutdown();

    void ParseReply();

    qint32 PendingCmd() const { return m_PendingCmd; }
    void setPendingCmd(qint32 code) { m_PendingCmd = code; }
    const QByteArray& RecvBytes() const { return m_RecvBytes; }
    float Nums() const { return m_Nums; }
    Timer& timer1() const { return *m_Timer1; }
    bool waiting() const { return m_current.has_value(); }
    // A request waits for the line to settle before it goes out.
    bool holding() const { return m_held.has_value(); }

    // The reply window of a request of requestBytes whose reply has replyBytes, at baud bit/s:
    // both frames on the line (11 bits a character), the module's turnaround and the time the port
    // object takes to announce a frame.
    static qint32 replyWindowMs(int requestBytes, int replyBytes, qint32 baud);
    // The length of the reply that a request asks for (read: by its count; write: eight bytes).
    static int expectedReplyBytes(const QByteArray& request);
    static int expectedReplyBytes(const Frame& request);

signals:
    // Every outcome, in the order they happen; for a tlog or the window's monitor and status line.
    void outcome(const RequestOutcome& outcome);
    // A fitting reply was decoded; the window applies its updates before the outcome is reported.
    void decoded(const DecodedReply& reply);

private:
    struct InFlight {
        Frame frame;
        QString label;
        qint32 pendingCmd = 0;
        int baud = 0;
        quint32 sentAt = 0;
        std::optional<quint32> completedAt; // the OnComm of its reply
        quint32 windowEnds = 0;
    };

    void onComm();
    void onTimer1Tick();
    void onWindowClosed();
    void onHoldTick();

    SendResult sendNow(const InFlight& request);
    void holdUntilSettled(std::chrono::milliseconds wait);
    LineSettle::Framing framing() const;
    RequestOutcome outcomeFor(RequestOutcome::Kind kind, const InFlight& request) const;
    void resolve(const InFlight& request, const QByteArray& bytes);
    void resolveChecked(const InFlight& request, const Frame& reply, Outcome::Echo echo);
    bool takenByCancelled(const QByteArray& bytes, bool nothingCame);
    void report(const RequestOutcome& o) { emit outcome(o); }
    int lineBaud() const;

    Clock& m_clock;
    QPointer<cComm> m_comm;
    std::unique_ptr<Timer> m_Timer1;
    std::unique_ptr<Timer> m_window;
    std::unique_ptr<Timer> m_hold;
    LineSettle m_settle{ReplyTiming::settleFor(kTurnaround)};
    std::optional<InFlight> m_held; // pressed while the line settles after a missed reply
    std::function<bool()> m_tempHigh;
    std::optional<InFlight> m_current;
    std::vector<InFlight> m_cancelled; // replaced before their reply came, oldest first
    int m_windowExtensions = 0;
    bool m_shutDown = false;

    qint32 m_PendingCmd = 0;
    QByteArray m_RecvBytes;
    float m_Nums = 0;
};
