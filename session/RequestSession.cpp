#include "session/RequestSession.h"

#include "base/Clock.h"
#include "base/Timer.h"
#include "device/Frame.h"
#include "device/RegisterMap.h"
#include "device/ReplyMatch.h"
#include "device/TransactionEngine.h"
#include "protocol/FrameCodec.h"
#include "protocol/ReplyDecoder.h"
#include "protocol/ReplyMatch.h"
#include "serial/Sio.h"
#include "serial/cComm.h"
#include "session/CommLine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBitsPerCharacter = 11; // start, eight data bits, parity or a second stop bit, stop

bool isWrite(const Frame& request)
{
    return request.function() == Frame::kWriteSingle || request.function() == Frame::kWriteMultiple;
}

// Signed difference of two tick counts, right across the counter's wrap.
qint32 since(quint32 now, quint32 then)
{
    return qint32(now - then);
}

// The engine as the window runs it: the reply window per request, a write to station 0 awaits its
// answer (the module answers under its own address), and a read reply of fewer registers is decoded
// as far as it goes.
EngineOptions windowEngineOptions()
{
    EngineOptions o;
    o.turnaround = RequestSession::kTurnaround;
    o.broadcastAtStationZero = false;
    o.registerCount = RegisterCount::AtMost;
    return o;
}

} // namespace

RequestSession::RequestSession(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_Timer1(clock.createTimer()), m_line(std::make_unique<CommLine>()),
      m_engine(std::make_unique<TransactionEngine>(*m_line, clock, windowEngineOptions()))
{
    m_Timer1->setEnabled(false);
    m_Timer1->setInterval(int(kReplyDelay.count()));
    connect(m_Timer1.get(), &Timer::Tick, this, &RequestSession::onTimer1Tick);
    connect(m_engine.get(), &TransactionEngine::sent, this, &RequestSession::onSent);
    connect(m_engine.get(), &TransactionEngine::late, this, &RequestSession::onLate);
}

RequestSession::~RequestSession()
{
    m_shutDown = true; // the engine's last words reach no one
}

void RequestSession::attach(cComm* comm)
{
    if (m_comm)
        disconnect(m_comm, nullptr, this, nullptr);
    m_comm = comm;
    m_line->attach(comm);
    if (comm)
        connect(comm, &cComm::OnComm, this, &RequestSession::onComm);
}

void RequestSession::shutdown()
{
    m_shutDown = true;
    m_Timer1->setEnabled(false);
    m_engine->cancelAll();
    attach(nullptr);
    m_current.reset();
    m_submitted.reset();
    m_cancelled.clear();
}

qint32 RequestSession::replyWindowMs(int requestBytes, int replyBytes, qint32 baud)
{
    const double characterMs = baud > 0 ? 1000.0 * kBitsPerCharacter / baud : 0;
    const qint32 onTheLine = qint32(std::ceil(characterMs * (requestBytes + replyBytes)));
    return onTheLine + qint32(kTurnaround.count()) + CommLine::announceMs();
}

int RequestSession::expectedReplyBytes(const QByteArray& request)
{
    return expectedReplyBytes(Frame::fromBytes(request));
}

int RequestSession::expectedReplyBytes(const Frame& request)
{
    const int length = request.expectedReplyLength();
    return length > 0 ? length : Frame::kEchoReplyLength;
}

int RequestSession::lineBaud() const
{
    return m_comm ? sioBaudRateForCode(m_comm->CommParam().Baud) : 0;
}

RequestOutcome RequestSession::outcomeFor(Outcome::Kind kind, const InFlight& request) const
{
    RequestOutcome o;
    o.kind = kind;
    o.label = request.label.isEmpty() ? GetHEXString(request.frame.bytes()) : request.label;
    o.pendingCmd = request.pendingCmd;
    o.station = request.frame.station();
    o.baud = request.baud;
    o.isWrite = isWrite(request.frame);
    if (request.completedAt) {
        o.elapsedMs = since(*request.completedAt, request.sentAt);
        o.receivedAgoMs = std::max<qint32>(0, since(m_clock.tickCount(), *request.completedAt));
    }
    return o;
}

RequestSession::SendResult RequestSession::send(const Frame& frame, const QString& label)
{
    if (m_shutDown || !m_comm || !m_comm->PortOpen())
        return SendResult::PortClosed;
    // A reply that is complete but not yet taken belongs to the request that waits for it.
    if (m_current && m_current->completedAt && m_Timer1->isEnabled()) {
        m_Timer1->setEnabled(false);
        ParseReply();
    }
    cancel();
    InFlight request{frame, label, m_PendingCmd, lineBaud(), 0, std::nullopt};
    // Sent at once: whatever arrived unasked (the rest of a sweep, a reply cut off by this press) must
    // not be joined to its reply, and is nobody's. A replaced request whose reply was coming in loses it
    // here: the next frame is then not its reply.
    if (m_engine->waitBeforeSending(frame).count() == 0) {
        if (m_comm->DataLen() > 0 && !m_cancelled.empty())
            m_cancelled.pop_back();
        m_comm->GetData();
    }
    const qint32 windowMs = replyWindowMs(int(frame.size()), expectedReplyBytes(frame), request.baud);
    m_submitted = request;
    m_writeFailed = false;
    // The engine sends at once (onSent) or holds it; one request is with it at a time.
    m_engine->submit(TransactionRequest{frame, 0, std::chrono::milliseconds(windowMs)},
                     [this](const TransactionResult& result) { onFinished(result); });
    if (m_writeFailed)
        return SendResult::WriteFailed;
    if (!m_submitted)
        return SendResult::Sent;
    // After a missed reply, a request that could take it for its own goes out once the line is quiet.
    report(outcomeFor(Outcome::Kind::WaitingForLine, *m_submitted));
    return SendResult::Held;
}

void RequestSession::onSent()
{
    if (!m_submitted)
        return;
    InFlight request = *m_submitted;
    m_submitted.reset();
    request.sentAt = m_clock.tickCount();
    RequestOutcome sent = outcomeFor(Outcome::Kind::Sent, request);
    sent.frame = request.frame.bytes();
    m_current = request;
    report(sent);
}

void RequestSession::onLate(const QByteArray& bytes)
{
    // What the engine found on the line as it sent a held request: said and dropped before it goes out.
    m_Timer1->setEnabled(false);
    m_RecvBytes = bytes;
    RequestOutcome late;
    late.kind = Outcome::Kind::Late;
    late.frame = bytes;
    report(late);
}

void RequestSession::onFinished(const TransactionResult& result)
{
    if (m_shutDown)
        return;
    using K = Outcome::Kind;
    if (m_submitted && result.outcome.kind == K::WriteFailed) {
        const InFlight request = *m_submitted;
        m_submitted.reset();
        m_writeFailed = true;
        RequestOutcome failed = outcomeFor(Outcome::Kind::WriteFailed, request);
        failed.frame = request.frame.bytes();
        failed.sendStatus = m_line->lastWriteStatus();
        failed.detail = detailText(failed);
        report(failed);
        return;
    }
    if (m_submitted && result.outcome.kind == K::NotOpen) {
        m_submitted.reset(); // the port went while the request waited for the line
        return;
    }
    if (!m_current)
        return; // replaced or cancelled: said when it happened
    const InFlight request = *m_current;
    m_current.reset();
    if (result.outcome.kind == K::NoReply) {
        // The line is quiet: the replaced requests got no reply either. Their replies, and this one's,
        // may still come: the line has to settle before a request that could take them goes out.
        for (const InFlight& replaced : m_cancelled)
            m_engine->noteMiss(replaced.frame, replaced.sentAt);
        m_cancelled.clear();
        report(outcomeFor(Outcome::Kind::NoReply, request));
        return;
    }
    resolve(request, result.outcome, result.reply.bytes());
}

void RequestSession::noteOwedElsewhere()
{
    if (m_engine)
        m_engine->noteOwedElsewhere();
}

void RequestSession::cancel()
{
    m_submitted.reset(); // a held request is dropped
    if (m_current) {
        report(outcomeFor(Outcome::Kind::Replaced, *m_current));
        // The module answers in order: the next frame is this request's reply, not the next one's.
        m_cancelled.push_back(*m_current);
        m_current.reset();
    }
    m_engine->replace();
}

void RequestSession::onComm()
{
    if (m_PendingCmd == -1)
        return;
    m_Timer1->setEnabled(false);
    m_Timer1->setEnabled(true);
    // A frame while no request waits for one answers nothing: the line is not quiet yet.
    if (!m_current || m_current->completedAt)
        m_engine->noteStray();
    if (m_current && !m_current->completedAt)
        m_current->completedAt = m_clock.tickCount();
}

void RequestSession::onTimer1Tick()
{
    m_Timer1->setEnabled(false);
    if (m_PendingCmd != -1)
        ParseReply();
}

void RequestSession::ParseReply()
{
    if (m_PendingCmd == -1 || !m_comm)
        return;
    // The port object hands over one element even when nothing came; that is no frame.
    const bool nothingCame = m_comm->DataLen() == 0;
    m_RecvBytes = m_comm->GetData();
    if (nothingCame)
        return;
    if (takenByCancelled(m_RecvBytes))
        return;
    if (!m_current || !m_current->completedAt) {
        RequestOutcome late;
        late.kind = Outcome::Kind::Late;
        late.frame = m_RecvBytes;
        report(late);
        return;
    }
    m_line->deliver(m_RecvBytes); // the engine judges it, and onFinished says what became of it
}

bool RequestSession::takenByCancelled(const QByteArray& bytes)
{
    if (m_cancelled.empty())
        return false;
    const InFlight replaced = m_cancelled.front();
    m_cancelled.erase(m_cancelled.begin());
    RequestOutcome late = outcomeFor(Outcome::Kind::Late, replaced);
    late.frame = bytes;
    report(late);
    // The frame that came in the current request's window was not its reply: the window goes on.
    if (m_current)
        m_current->completedAt.reset();
    return true;
}

void RequestSession::resolve(const InFlight& request, const Outcome& verdict, const QByteArray& bytes)
{
    const Frame reply = Frame::fromBytes(bytes);
    if (verdict.kind == Outcome::Kind::CheckFailed) {
        RequestOutcome bad = outcomeFor(Outcome::Kind::CheckFailed, request);
        bad.frame = bytes;
        report(bad);
        return;
    }
    if (verdict.kind == Outcome::Kind::EchoMismatch &&
        !(isWrite(request.frame) && Outcome::refusesWrite(verdict.echo))) {
        RequestOutcome wrong = outcomeFor(Outcome::Kind::EchoMismatch, request);
        wrong.frame = bytes;
        wrong.detail = describeMismatch(verdict.echo, request.frame, reply);
        wrong.echo = verdict.echo;
        // Logged as every checked frame is, but decoded under no code.
        wrong.lines = decodeReply(bytes, 0, false, m_Nums).monitorLines;
        report(wrong);
        return;
    }
    resolveChecked(request, reply, verdict);
}

void RequestSession::resolveChecked(const InFlight& request, const Frame& reply, const Outcome& verdict)
{
    const bool tempHigh = m_tempHigh && m_tempHigh();
    const DecodedReply reading = decodeReply(reply.bytes(), request.pendingCmd, tempHigh, m_Nums);
    m_Nums = reading.nums;
    emit decoded(reading);

    // Ok, Exception, or a write the module answered with other values.
    RequestOutcome o = outcomeFor(verdict.kind, request);
    o.frame = reply.bytes();
    o.lines = reading.monitorLines;
    if (o.kind == Outcome::Kind::Exception) {
        o.exceptionCode = verdict.exceptionCode;
        o.detail = detailText(o);
        report(o);
        return;
    }
    if (!o.isWrite) {
        report(o);
        return;
    }
    const bool single = request.frame.function() == Frame::kWriteSingle;
    if (o.kind == Outcome::Kind::EchoMismatch) {
        o.echo = verdict.echo;
        o.refusal =
            single ? RequestOutcome::Refusal::EchoDiffers : RequestOutcome::Refusal::AddressCountDiffer;
        o.detail = detailText(o);
        report(o);
        return;
    }
    if (single) {
        const quint16 reg = request.frame.address();
        const quint16 value = request.frame.value();
        if (reg == registerOf(Param::Address)) {
            o.setting = RequestOutcome::Setting::StationAddress;
            o.settingValue = value;
        } else if (reg == registerOf(Param::Baud)) {
            o.setting = RequestOutcome::Setting::Baud;
            o.settingValue =
                value < kModuleBaudPositions.size() ? qint32(kModuleBaudPositions[value].value) : 0;
        }
    }
    report(o);
}
