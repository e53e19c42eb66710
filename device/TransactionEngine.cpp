#include "device/TransactionEngine.h"

#include "base/Timer.h"
#include "device/Line.h"
#include "device/ReplyMatch.h"

#include <QEventLoop>

#include <algorithm>
#include <utility>

namespace {

using std::chrono::milliseconds;

// The silence that ends a frame: 3.5 characters, but never under 20 ms, which absorbs the latency of USB
// adapters and of the scheduler on a pseudo-terminal.
constexpr milliseconds kMinFrameGap{20};
constexpr double kGapCharacters = 3.5;

bool isWrite(quint8 function)
{
    return function == Frame::kWriteSingle || function == Frame::kWriteMultiple;
}

// How often a timeout is stretched while the line still receives a frame.
constexpr int kMaxStretches = 10;

// Outcomes after which the request's own reply may still be on its way.
bool replyStillOwed(Outcome::Kind kind)
{
    using K = Outcome::Kind;
    return kind == K::NoReply || kind == K::CheckFailed || kind == K::EchoMismatch || kind == K::Cancelled;
}

// A frame of the reply's shape whose check sequence failed: worth naming if nothing valid comes.
bool looksLikeReply(const Frame& request, const QByteArray& bytes, int offset, int length)
{
    const quint8 station = quint8(bytes[offset]);
    const quint8 function = quint8(bytes[offset + 1]) & ~Frame::kExceptionFlag;
    const bool stationFits = request.station() == 0 || station == request.station();
    const bool lengthFits = length == request.expectedReplyLength() || length == Frame::kExceptionLength;
    return stationFits && function == request.function() && lengthFits;
}

} // namespace

struct TransactionEngine::Pending {
    quint64 id = 0;
    TransactionRequest request;
    Callback callback;
    QByteArray buffer;
    int skipped = 0;
    int attempts = 0;
    quint32 sentAt = 0;
    int scanFrom = 0; // offsets before it cannot start the reply
    bool checkFailed = false;
    bool awaiting = false;     // sent (or being sent): bytes from now on may be the reply
    bool endedByFrame = false; // a whole frame from the line ended it: no reply is owed any more
    int stretches = 0;
    std::optional<Outcome::Echo> mismatch;
    Frame mismatchFrame;

    int retries(const EngineOptions& o) const { return request.retries.value_or(o.retries); }
};

TransactionEngine::TransactionEngine(Line& line, Clock& clock, EngineOptions options, QObject* parent)
    : QObject(parent), m_line(line), m_clock(clock), m_options(options), m_timer(clock.createTimer()),
      m_holdTimer(clock.createTimer()), m_settle(ReplyTiming::settleFor(options.turnaround, options.settle))
{
    m_timer->setEnabled(false);
    m_holdTimer->setEnabled(false);
    connect(&m_line, &Line::readyRead, this, &TransactionEngine::onReadyRead);
    connect(&m_line, &Line::lost, this, &TransactionEngine::onLost);
    connect(m_timer.get(), &Timer::Tick, this, &TransactionEngine::onTimeout);
    connect(m_holdTimer.get(), &Timer::Tick, this, &TransactionEngine::onHoldTick);
}

void TransactionEngine::setOptions(const EngineOptions& options)
{
    m_options = options;
    m_settle.setSettle(settleTime());
}

milliseconds TransactionEngine::settleTime() const
{
    return ReplyTiming::settleFor(m_options.turnaround, m_options.settle);
}

milliseconds TransactionEngine::settleWait(quint8 station)
{
    return m_line.isOpen() ? m_settle.waitFor(station, framing(), m_clock.tickCount()) : milliseconds(0);
}

LineSettle::Framing TransactionEngine::framing() const
{
    const PortSettings s = m_line.settings();
    return {s.baud, int(s.parity), int(s.stopBits)};
}

TransactionEngine::~TransactionEngine() = default;

quint64 TransactionEngine::submit(const TransactionRequest& request, Callback callback)
{
    auto p = std::make_unique<Pending>();
    p->id = m_nextId++;
    p->request = request;
    p->callback = std::move(callback);
    const quint64 id = p->id;
    m_queue.push_back(std::move(p));
    if (!m_current)
        startNext();
    return id;
}

quint64 TransactionEngine::submit(const Frame& request, Callback callback)
{
    return submit(TransactionRequest{request, std::nullopt, std::nullopt}, std::move(callback));
}

TransactionResult TransactionEngine::run(const TransactionRequest& request)
{
    std::optional<TransactionResult> result;
    QEventLoop loop;
    submit(request, [&](const TransactionResult& r) {
        result = r;
        loop.quit();
    });
    if (!result)
        loop.exec();
    return *result;
}

void TransactionEngine::cancelAll()
{
    auto queue = std::move(m_queue);
    m_queue.clear();
    if (m_current)
        finish(Outcome::of(Outcome::Kind::Cancelled));
    for (auto& p : queue)
        deliver(*p, Outcome::of(Outcome::Kind::Cancelled), {});
}

void TransactionEngine::replace()
{
    auto queue = std::move(m_queue);
    m_queue.clear();
    if (m_current)
        finish(Outcome::of(Outcome::Kind::Replaced)); // no miss: the replacer accounts for its reply
    for (auto& p : queue)
        deliver(*p, Outcome::of(Outcome::Kind::Cancelled), {});
}

void TransactionEngine::noteMiss(const Frame& request, quint32 sentAt)
{
    m_settle.noteMiss(request.station(), framing(), sentAt);
}

void TransactionEngine::noteOwedElsewhere()
{
    // Station 0 stands for every station in the settle rule.
    m_settle.noteMiss(0, framing(), m_clock.tickCount());
}

void TransactionEngine::noteStray()
{
    m_settle.noteStray(m_clock.tickCount());
}

milliseconds TransactionEngine::waitBeforeSending(const Frame& request)
{
    return m_settle.waitFor(request.station(), framing(), m_clock.tickCount());
}

milliseconds TransactionEngine::timeoutFor(const Frame& request) const
{
    if (m_options.timeout)
        return *m_options.timeout;
    const PortSettings s = m_line.settings();
    const auto wire = s.wireTime(request.size()) + s.wireTime(request.expectedReplyLength());
    const auto gap = std::max<std::chrono::microseconds>(
        kMinFrameGap, std::chrono::microseconds(qint64(kGapCharacters * s.wireTime(1).count())));
    return std::chrono::ceil<milliseconds>(wire + gap) + m_options.turnaround + m_line.transitAllowance();
}

void TransactionEngine::startNext()
{
    if (m_current || m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    sendWhenSettled();
}

void TransactionEngine::sendWhenSettled()
{
    if (!m_line.isOpen())
        return sendCurrent(); // ends it as not open
    const milliseconds wait =
        m_settle.waitFor(m_current->request.frame.station(), framing(), m_clock.tickCount());
    if (wait.count() > 0) {
        m_holding = true;
        m_holdTimer->setEnabled(false);
        m_holdTimer->setInterval(int(wait.count()));
        m_holdTimer->setEnabled(true);
        emit waitingForLine(wait);
        return;
    }
    m_holding = false;
    sendCurrent();
}

void TransactionEngine::onHoldTick()
{
    m_holdTimer->setEnabled(false);
    if (m_current && m_holding)
        sendWhenSettled(); // late bytes may have put the end of the quiet time further off
    else if (!m_current)
        checkSettled();
}

void TransactionEngine::whenSettled(std::function<void()> callback)
{
    m_settledCallbacks.push_back(std::move(callback));
    if (!m_current)
        checkSettled();
}

void TransactionEngine::waitUntilSettled()
{
    bool settled = false;
    QEventLoop loop;
    whenSettled([&] {
        settled = true;
        loop.quit();
    });
    if (!settled)
        loop.exec();
}

void TransactionEngine::checkSettled()
{
    if (m_settledCallbacks.empty() || m_current)
        return;
    const milliseconds wait =
        m_line.isOpen() ? m_settle.waitBeforeClose(m_clock.tickCount()) : milliseconds(0);
    if (wait.count() > 0) {
        m_holdTimer->setEnabled(false);
        m_holdTimer->setInterval(int(wait.count()));
        m_holdTimer->setEnabled(true);
        return;
    }
    for (auto& callback : std::exchange(m_settledCallbacks, {}))
        callback();
}

void TransactionEngine::reportLate(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_settle.noteStray(m_clock.tickCount());
    emit late(bytes);
}

void TransactionEngine::sendCurrent()
{
    Pending& p = *m_current;
    if (!m_line.isOpen())
        return finish(Outcome::of(Outcome::Kind::NotOpen));
    const quint64 id = p.id;
    // Whatever is waiting now answers something earlier, or is noise: it is reported late, never
    // joined to this request's reply. Clearing a vanished device's buffers can report the loss at once,
    // which ends this request before it is sent.
    reportLate(m_line.readAll());
    if (!m_current || m_current->id != id)
        return;
    m_line.discardInput();
    if (!m_current || m_current->id != id)
        return;
    p.buffer.clear();
    p.scanFrom = 0;
    p.stretches = 0;
    ++p.attempts;
    const QByteArray bytes = p.request.frame.bytes();
    p.sentAt = m_clock.tickCount();
    p.awaiting = true;
    const Outcome written = m_line.write(bytes);
    if (!m_current || m_current->id != id)
        return; // the line was lost while writing, and the request finished with it
    if (!written.ok())
        return finish(written);
    emit sent(bytes);
    const Frame& f = p.request.frame;
    if (m_options.broadcastAtStationZero && f.station() == 0 && isWrite(f.function()))
        return finish(Outcome::of(Outcome::Kind::Ok));
    const milliseconds timeout = p.request.timeout.value_or(timeoutFor(f));
    m_timer->setEnabled(false);
    m_timer->setInterval(int(std::max<qint64>(1, timeout.count())));
    m_timer->setEnabled(true);
}

void TransactionEngine::onReadyRead()
{
    const QByteArray bytes = m_line.readAll();
    if (!m_current || !m_current->awaiting)
        return reportLate(bytes); // nothing is asked: noise, or a reply that came too late
    if (m_line.deliversWholeFrames())
        return judgeWholeFrame(bytes);
    m_current->buffer.append(bytes);
    scan();
}

// The line delimited the frame: it is the reply, and says at once what became of the request.
void TransactionEngine::judgeWholeFrame(const QByteArray& bytes)
{
    Pending& p = *m_current;
    const Frame frame = Frame::fromBytes(bytes);
    const Outcome verdict = checkReply(p.request.frame, frame, m_options.registerCount);
    p.endedByFrame = true;
    if (verdict.kind == Outcome::Kind::CheckFailed || verdict.kind == Outcome::Kind::EchoMismatch)
        m_settle.noteStray(m_clock.tickCount()); // not this request's reply: the line is not quiet
    else
        emit received(frame.bytes());
    finish(verdict, frame);
}

// Tries every start offset: the first valid frame that answers the request wins, whatever lies before it.
// Valid frames that answer something else are passed over and remembered. Offsets ruled out once stay
// ruled out, so a flood of noise costs at most one frame length of rescanning per arrival.
void TransactionEngine::scan()
{
    Pending& p = *m_current;
    const Frame& request = p.request.frame;
    bool settled = true; // every offset before this one is ruled out
    for (int at = p.scanFrom; at < p.buffer.size(); ++at) {
        const std::optional<int> length = Frame::replyLengthAt(p.buffer, at);
        if (!length)
            break; // too few bytes to tell, here and at every later offset
        const bool ruledOut = *length == 0 || *length > Frame::kMaxLength;
        if (!ruledOut && at + *length > p.buffer.size()) {
            settled = false; // may complete with more bytes
            continue;
        }
        if (settled)
            p.scanFrom = at + 1;
        if (ruledOut)
            continue;
        const Frame frame = Frame::fromBytes(p.buffer.mid(at, *length));
        const Outcome verdict = checkReply(request, frame, m_options.registerCount);
        if (verdict.kind == Outcome::Kind::CheckFailed) {
            p.checkFailed = p.checkFailed || looksLikeReply(request, p.buffer, at, *length);
            continue;
        }
        const int end = at + *length;
        if (verdict.kind != Outcome::Kind::EchoMismatch) {
            if (at > 0) {
                m_settle.noteStray(m_clock.tickCount());
                emit skipped(p.buffer.left(at));
            }
            p.skipped += at;
            emit received(frame.bytes());
            return finish(verdict, frame, p.buffer.mid(end));
        }
        p.mismatch = verdict.echo;
        p.mismatchFrame = frame;
        m_settle.noteStray(m_clock.tickCount());
        emit skipped(p.buffer.left(end));
        p.skipped += end;
        p.buffer.remove(0, end);
        p.scanFrom = 0;
        settled = true;
        at = -1;
    }
}

void TransactionEngine::onTimeout()
{
    m_timer->setEnabled(false);
    if (!m_current)
        return;
    Pending& p = *m_current;
    // A frame is still coming in that the line has not handed over: its end decides.
    if (const std::optional<milliseconds> more = m_line.stillReceiving();
        more && p.stretches < kMaxStretches) {
        ++p.stretches;
        m_timer->setInterval(int(std::max<qint64>(1, more->count())));
        m_timer->setEnabled(true);
        return;
    }
    Outcome o = Outcome::of(Outcome::Kind::NoReply);
    if (const std::optional<Outcome> fault = m_line.replyFault()) {
        o = *fault;
    } else {
        // A checked frame of a length or function no reply of ours has: the module answered, but not
        // this.
        if (!p.mismatch && !p.buffer.isEmpty()) {
            if (const int at = Frame::checkedFrameAtEnd(p.buffer); at >= 0) {
                const Frame other = Frame::fromBytes(p.buffer.mid(at));
                const Outcome::Echo echo = replyMismatch(p.request.frame, other, m_options.registerCount);
                if (echo != Outcome::Echo::None) {
                    p.mismatch = echo;
                    p.mismatchFrame = other;
                }
            }
        }
        if (p.mismatch) {
            o.kind = Outcome::Kind::EchoMismatch;
            o.echo = *p.mismatch;
        } else if (p.checkFailed) {
            o.kind = Outcome::Kind::CheckFailed;
        }
    }
    if (!p.buffer.isEmpty()) {
        m_settle.noteStray(m_clock.tickCount());
        emit skipped(p.buffer);
    }
    p.skipped += int(p.buffer.size());
    retryOrFinish(o);
}

void TransactionEngine::retryOrFinish(Outcome outcome)
{
    Pending& p = *m_current;
    if (p.attempts <= p.retries(m_options)) {
        p.mismatch.reset();
        p.checkFailed = false;
        return sendCurrent();
    }
    finish(outcome, outcome.kind == Outcome::Kind::EchoMismatch ? p.mismatchFrame : Frame());
}

void TransactionEngine::onLost()
{
    if (m_current)
        finish(m_line.lossOutcome());
}

void TransactionEngine::finish(Outcome outcome, const Frame& reply, const QByteArray& trailing)
{
    m_timer->setEnabled(false);
    m_holdTimer->setEnabled(false);
    m_holding = false;
    const std::unique_ptr<Pending> done = std::move(m_current);
    if (done->attempts > 0 && done->awaiting && !done->endedByFrame && replyStillOwed(outcome.kind) &&
        !m_line.marksReplies())
        m_settle.noteMiss(done->request.frame.station(), framing(), done->sentAt);
    deliver(*done, outcome, reply);
    // What followed the reply in the same arrival answers nothing; logged whole, after the reply.
    reportLate(trailing);
    startNext();
    if (!m_current)
        checkSettled();
}

void TransactionEngine::deliver(Pending& done, Outcome outcome, const Frame& reply)
{
    outcome.attempts = done.attempts;
    outcome.skippedBytes = done.skipped;
    if (done.attempts > 0)
        outcome.roundTrip = milliseconds(quint32(m_clock.tickCount() - done.sentAt));
    const TransactionResult result{outcome, done.request.frame, reply};
    if (done.callback)
        done.callback(result);
    emit finished(done.id, result);
}
