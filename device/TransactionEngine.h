#pragma once

#include "base/Clock.h"
#include "device/Frame.h"
#include "device/LineSettle.h"
#include "device/Outcome.h"
#include "device/ReplyMatch.h"
#include "device/ReplyTiming.h"

#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Line;
class Timer;

struct EngineOptions {
    // Time the module may take to start its answer, on top of both frames' wire time and the silence that
    // ends a frame.
    std::chrono::milliseconds turnaround = ReplyTiming::kTurnaround;
    // How long the line stays quiet after a missed reply before a request that could take it for its
    // own goes out; never under four turnarounds (see settleTime()).
    std::chrono::milliseconds settle = ReplyTiming::kSettle;
    // A fixed timeout per attempt instead of the one derived from the rate.
    std::optional<std::chrono::milliseconds> timeout;
    // Further sends after NoReply or CheckFailed; 0 suits scanning, where silence is the answer.
    int retries = 0;
    // Treat writes to station 0 as broadcasts that no station answers: they complete once sent.
    bool broadcastAtStationZero = true;
    // How a read's reply is held to the count it asked for; the window takes fewer registers (AtMost).
    RegisterCount registerCount = RegisterCount::Exact;
};

struct TransactionRequest {
    Frame frame;
    std::optional<int> retries;                       // else the engine's
    std::optional<std::chrono::milliseconds> timeout; // else the engine's
};

struct TransactionResult {
    Outcome outcome;
    Frame request;
    // Ok and Exception: the reply. EchoMismatch: the valid frame that did not match.
    Frame reply;
};

// Modbus RTU master on one line: one request in flight, the rest queued behind it. Before each send it
// drops stale input, so a late reply to an earlier request cannot be taken for the current one; after a
// request that got no reply, the next one that could take that reply for its own waits until the line
// has settled (see LineSettle), and what arrives meanwhile is reported late. A reply
// is complete the moment a valid frame that answers the request is in (its length follows from the
// function and count, or five bytes for an exception), with no waiting interval. Bytes before it are
// skipped and counted; a valid frame that answers something else (another station, function, address or
// count) is skipped too, and reported as EchoMismatch only if nothing better has come by the timeout.
class TransactionEngine : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const TransactionResult&)>;

    TransactionEngine(Line& line, Clock& clock, EngineOptions options = {}, QObject* parent = nullptr);
    ~TransactionEngine() override;

    const EngineOptions& options() const { return m_options; }
    void setOptions(const EngineOptions& options);

    // Queues the request; callback and finished() report its result. Returns its id.
    quint64 submit(const TransactionRequest& request, Callback callback = {});
    quint64 submit(const Frame& request, Callback callback = {});
    // Sends and waits for the result in a local event loop: for programs on Qt's clock (kt70ctl).
    TransactionResult run(const TransactionRequest& request);

    // Drops queued requests and the one in flight; each reports Cancelled.
    void cancelAll();
    // Ends the request in flight as Replaced and drops the queue (Cancelled), without holding the line
    // for the replaced request's reply: the front that replaced it says with noteMiss() when that reply
    // is no longer expected (the window takes the next frame as the replaced request's).
    void replace();
    // A request this engine sent at sentAt and that was replaced got no reply either: the line settles
    // for it as for a request of its own that got none.
    void noteMiss(const Frame& request, quint32 sentAt);
    // Bytes came that answered nothing, seen by a front that watches the line's frames itself.
    void noteStray();
    // Another master used the line until now and may still be owed a reply: the next request to any
    // station waits until the line has been quiet for the settle time.
    void noteOwedElsewhere();
    // How long a request to the station of request would wait now for the line to settle.
    std::chrono::milliseconds waitBeforeSending(const Frame& request);
    bool isBusy() const { return bool(m_current); }
    // The request at the head waits for the line to settle after a missed reply.
    bool isHolding() const { return m_holding; }
    // How long a request to station submitted now would wait for the line to settle; zero when it
    // would go at once. A caller with other stations to ask can ask them first.
    std::chrono::milliseconds settleWait(quint8 station);
    int queued() const { return int(m_queue.size()); }

    // The timeout of one attempt: request wire time + reply wire time + max(20 ms, 3.5 characters) +
    // turnaround + the line's transit allowance, at the line's settings; or the fixed one.
    std::chrono::milliseconds timeoutFor(const Frame& request) const;
    // The settle time in force: the option, but never under four turnarounds.
    std::chrono::milliseconds settleTime() const;

    // Calls back once nothing is queued and no reply is still owed on the line, so that the line can
    // be closed without a late reply reaching the next program that opens it.
    void whenSettled(std::function<void()> callback);
    // The same in a local event loop, for programs on Qt's clock (kt70ctl).
    void waitUntilSettled();

signals:
    void sent(const QByteArray& bytes);
    void received(const QByteArray& bytes); // a frame taken as the reply
    void skipped(const QByteArray& bytes);  // bytes passed over before it
    // Bytes that came while no request waited for them: a late reply, or what followed a reply.
    void late(const QByteArray& bytes);
    // The request at the head waits this long for the line to settle before it is sent.
    void waitingForLine(std::chrono::milliseconds wait);
    void finished(quint64 id, const TransactionResult& result);

private:
    struct Pending;

    void startNext();
    void sendWhenSettled();
    void sendCurrent();
    void onHoldTick();
    void checkSettled();
    void reportLate(const QByteArray& bytes);
    LineSettle::Framing framing() const;
    void onReadyRead();
    void judgeWholeFrame(const QByteArray& bytes);
    void onTimeout();
    void onLost();
    void scan();
    void finish(Outcome outcome, const Frame& reply = {}, const QByteArray& trailing = {});
    void deliver(Pending& done, Outcome outcome, const Frame& reply);
    void retryOrFinish(Outcome outcome);

    Line& m_line;
    Clock& m_clock;
    EngineOptions m_options;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<Timer> m_holdTimer; // the settle wait, before a send or before closing
    LineSettle m_settle;
    bool m_holding = false;
    std::vector<std::function<void()>> m_settledCallbacks;
    std::unique_ptr<Pending> m_current;
    std::deque<std::unique_ptr<Pending>> m_queue;
    quint64 m_nextId = 1;
};
