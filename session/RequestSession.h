#pragma once

#include "device/Frame.h"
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
class CommLine;
class Timer;
class TransactionEngine;
class cComm;
struct DecodedReply;
struct TransactionResult;

// One request at a time on the window's port object: sends the frame, waits for its reply and
// decodes it under the code the request awaited (PendingCmd), then reports what became of it.
//
// The exchange itself runs on the device core's TransactionEngine, over the port object as its line
// (CommLine): the engine sends, times the reply window, judges the reply by the core's rule (a read
// reply of fewer registers than asked is decoded as far as it goes) and holds a request that could take
// a late reply until the line has settled. What stays here are the window's facts. The reply timer
// Timer1 paces the window's requests as it always has: each OnComm restarts it (300 ms), its tick takes the
// bytes and hands them to the engine as one frame, and PendingCmd -1 (a sweep, which borrows Timer1) silences
// both. A request sent while another still waits replaces it, and the next frame is taken as the
// replaced request's reply and reported late, so that no reply is ever decoded into the fields of a
// request it does not answer.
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
    // A tool window that borrowed the line went away while a reply may still come for it: the next
    // request waits for the line to settle, so that the tool's late reply is not taken for its answer.
    void noteOwedElsewhere();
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
    bool holding() const { return m_submitted.has_value(); }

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
    };

    void onComm();
    void onTimer1Tick();
    void onSent();
    void onLate(const QByteArray& bytes);
    void onFinished(const TransactionResult& result);

    RequestOutcome outcomeFor(Outcome::Kind kind, const InFlight& request) const;
    void resolve(const InFlight& request, const Outcome& verdict, const QByteArray& bytes);
    void resolveChecked(const InFlight& request, const Frame& reply, const Outcome& verdict);
    bool takenByCancelled(const QByteArray& bytes);
    void report(const RequestOutcome& o) { emit outcome(o); }
    int lineBaud() const;

    Clock& m_clock;
    QPointer<cComm> m_comm;
    std::unique_ptr<Timer> m_Timer1;
    std::unique_ptr<CommLine> m_line;
    std::unique_ptr<TransactionEngine> m_engine;
    std::function<bool()> m_tempHigh;
    std::optional<InFlight> m_submitted; // handed to the engine, not yet sent (held until the line settles)
    std::optional<InFlight> m_current;
    std::vector<InFlight> m_cancelled; // replaced before their reply came, oldest first
    bool m_writeFailed = false;
    bool m_shutDown = false;

    qint32 m_PendingCmd = 0;
    QByteArray m_RecvBytes;
    float m_Nums = 0;
};
