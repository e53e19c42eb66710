#include "session/RequestSession.h"

#include "base/Clock.h"
#include "base/Timer.h"
#include "device/Frame.h"
#include "device/RegisterMap.h"
#include "device/ReplyMatch.h"
#include "protocol/FrameCodec.h"
#include "protocol/ReplyDecoder.h"
#include "protocol/ReplyMatch.h"
#include "serial/Sio.h"
#include "serial/cComm.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int kBitsPerCharacter = 11; // start, eight data bits, parity or a second stop bit, stop
constexpr int kMaxWindowExtensions = 10;
// What the port object needs to announce a frame whose last byte has come: its silence and two polls.
constexpr qint32 kAnnounceMs = cComm::kRecvTimeoutMs + 2 * qint32(cComm::kPollInterval.count());

bool isWrite(const Frame& request)
{
    return request.function() == Frame::kWriteSingle || request.function() == Frame::kWriteMultiple;
}

// A write's reply that differs from the request in what it echoes: the write was refused, not misrouted.
bool echoDiffers(const Frame& request, Outcome::Echo echo)
{
    using E = Outcome::Echo;
    return isWrite(request) && (echo == E::Address || echo == E::Value || echo == E::Count);
}

// Signed difference of two tick counts, right across the counter's wrap.
qint32 since(quint32 now, quint32 then)
{
    return qint32(now - then);
}

} // namespace

RequestSession::RequestSession(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_Timer1(clock.createTimer()), m_window(clock.createTimer()),
      m_hold(clock.createTimer())
{
    m_hold->setEnabled(false);
    connect(m_hold.get(), &Timer::Tick, this, &RequestSession::onHoldTick);
    m_Timer1->setEnabled(false);
    m_Timer1->setInterval(int(kReplyDelay.count()));
    connect(m_Timer1.get(), &Timer::Tick, this, &RequestSession::onTimer1Tick);
    m_window->setEnabled(false);
    connect(m_window.get(), &Timer::Tick, this, &RequestSession::onWindowClosed);
}

RequestSession::~RequestSession() = default;

void RequestSession::attach(cComm* comm)
{
    if (m_comm)
        disconnect(m_comm, nullptr, this, nullptr);
    m_comm = comm;
    if (comm)
        connect(comm, &cComm::OnComm, this, &RequestSession::onComm);
}

void RequestSession::shutdown()
{
    m_shutDown = true;
    m_Timer1->setEnabled(false);
    m_window->setEnabled(false);
    m_hold->setEnabled(false);
    attach(nullptr);
    m_current.reset();
    m_held.reset();
    m_cancelled.clear();
}

qint32 RequestSession::replyWindowMs(int requestBytes, int replyBytes, qint32 baud)
{
    const double characterMs = baud > 0 ? 1000.0 * kBitsPerCharacter / baud : 0;
    const qint32 onTheLine = qint32(std::ceil(characterMs * (requestBytes + replyBytes)));
    return onTheLine + qint32(kTurnaround.count()) + kAnnounceMs;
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

LineSettle::Framing RequestSession::framing() const
{
    if (!m_comm)
        return {};
    return {lineBaud(), m_comm->CommParam().Parity, m_comm->CommParam().StopBits};
}

RequestOutcome RequestSession::outcomeFor(RequestOutcome::Kind kind, const InFlight& request) const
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
    const InFlight request{frame, label, m_PendingCmd, lineBaud(), 0, std::nullopt, 0};
    // After a missed reply, a request that could take it for its own goes out once the line is quiet.
    const std::chrono::milliseconds wait = m_settle.waitFor(frame.station(), framing(), m_clock.tickCount());
    if (wait.count() > 0) {
        m_held = request;
        holdUntilSettled(wait);
        report(outcomeFor(RequestOutcome::Kind::WaitingForLine, request));
        return SendResult::Held;
    }
    return sendNow(request);
}

RequestSession::SendResult RequestSession::sendNow(const InFlight& pressed)
{
    // Whatever arrived unasked (a late reply, noise, the rest of a sweep) must not be joined to the
    // reply of this request. A replaced request whose reply was coming in loses it here: the next
    // frame is then not its reply.
    if (m_comm->DataLen() > 0 && !m_cancelled.empty())
        m_cancelled.pop_back();
    m_comm->GetData();
    InFlight request = pressed;
    request.sentAt = m_clock.tickCount();
    const QByteArray& bytes = request.frame.bytes();
    const qint32 written = m_comm->SendData(bytes);
    if (written != bytes.size()) {
        RequestOutcome failed = outcomeFor(RequestOutcome::Kind::SendFailed, request);
        failed.frame = bytes;
        failed.sendStatus = written;
        failed.detail = detailText(failed);
        report(failed);
        return SendResult::WriteFailed;
    }
    RequestOutcome sent = outcomeFor(RequestOutcome::Kind::Sent, request);
    sent.frame = bytes;
    report(sent);

    const qint32 windowMs = replyWindowMs(int(bytes.size()), expectedReplyBytes(request.frame), request.baud);
    request.windowEnds = request.sentAt + quint32(windowMs);
    m_current = request;
    m_windowExtensions = 0;
    m_window->setEnabled(false);
    m_window->setInterval(windowMs);
    m_window->setEnabled(true);
    return SendResult::Sent;
}

void RequestSession::holdUntilSettled(std::chrono::milliseconds wait)
{
    m_hold->setEnabled(false);
    m_hold->setInterval(int(std::max<qint64>(1, wait.count())));
    m_hold->setEnabled(true);
}

void RequestSession::onHoldTick()
{
    m_hold->setEnabled(false);
    if (!m_held)
        return;
    if (m_shutDown || !m_comm || !m_comm->PortOpen()) {
        m_held.reset();
        return;
    }
    // A late reply that came while the request waited is said and dropped before the request goes out.
    if (!m_current && m_comm->DataLen() > 0) {
        m_Timer1->setEnabled(false);
        ParseReply();
    }
    const std::chrono::milliseconds wait =
        m_settle.waitFor(m_held->frame.station(), framing(), m_clock.tickCount());
    if (wait.count() > 0)
        return holdUntilSettled(wait);
    const InFlight request = *m_held;
    m_held.reset();
    sendNow(request);
}

void RequestSession::cancel()
{
    m_hold->setEnabled(false);
    m_held.reset();
    if (!m_current)
        return;
    m_window->setEnabled(false);
    report(outcomeFor(RequestOutcome::Kind::Cancelled, *m_current));
    // The module answers in order: the next frame is this request's reply, not the next one's.
    m_cancelled.push_back(*m_current);
    m_current.reset();
}

void RequestSession::onComm()
{
    if (m_PendingCmd == -1)
        return;
    m_Timer1->setEnabled(false);
    m_Timer1->setEnabled(true);
    // A frame while no request waits for one answers nothing: the line is not quiet yet.
    if (!m_current || m_current->completedAt)
        m_settle.noteStray(m_clock.tickCount());
    if (m_current && !m_current->completedAt && m_window->isEnabled()) {
        m_current->completedAt = m_clock.tickCount();
        m_window->setEnabled(false);
    }
}

void RequestSession::onTimer1Tick()
{
    m_Timer1->setEnabled(false);
    if (m_PendingCmd != -1)
        ParseReply();
}

void RequestSession::onWindowClosed()
{
    m_window->setEnabled(false);
    if (!m_current)
        return;
    // Bytes are still coming in: the frame is on its way, its end decides.
    if (m_comm && m_comm->DataLen() > 0 && m_windowExtensions < kMaxWindowExtensions) {
        ++m_windowExtensions;
        m_window->setInterval(kAnnounceMs);
        m_window->setEnabled(true);
        return;
    }
    const InFlight request = *m_current;
    m_current.reset();
    // The line is quiet: the replaced requests got no reply either. Their replies, and this one's, may
    // still come: the line has to settle before a request that could take them goes out.
    for (const InFlight& replaced : m_cancelled)
        m_settle.noteMiss(replaced.frame.station(), framing(), replaced.sentAt);
    m_cancelled.clear();
    m_settle.noteMiss(request.frame.station(), framing(), request.sentAt);
    report(outcomeFor(RequestOutcome::Kind::NoReply, request));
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
    if (takenByCancelled(m_RecvBytes, nothingCame))
        return;
    if (!m_current || !m_current->completedAt) {
        RequestOutcome late;
        late.kind = RequestOutcome::Kind::LateReply;
        late.frame = m_RecvBytes;
        report(late);
        return;
    }
    const InFlight request = *m_current;
    m_current.reset();
    resolve(request, m_RecvBytes);
}

bool RequestSession::takenByCancelled(const QByteArray& bytes, bool nothingCame)
{
    if (m_cancelled.empty() || nothingCame)
        return false;
    const InFlight replaced = m_cancelled.front();
    m_cancelled.erase(m_cancelled.begin());
    RequestOutcome late = outcomeFor(RequestOutcome::Kind::LateReply, replaced);
    late.frame = bytes;
    report(late);
    // The frame that stopped the current request's window was not its reply: the window goes on.
    if (m_current && m_current->completedAt) {
        m_current->completedAt.reset();
        const qint32 left = std::max<qint32>(since(m_current->windowEnds, m_clock.tickCount()), 1);
        m_window->setInterval(left);
        m_window->setEnabled(true);
    }
    return true;
}

void RequestSession::resolve(const InFlight& request, const QByteArray& bytes)
{
    const Frame reply = Frame::fromBytes(bytes);
    if (!reply.checksumOk()) {
        m_settle.noteStray(m_clock.tickCount());
        RequestOutcome bad = outcomeFor(RequestOutcome::Kind::BadCheck, request);
        bad.frame = bytes;
        report(bad);
        return;
    }
    Outcome::Echo echo = replyMismatch(request.frame, reply);
    if (carriesFewerRegisters(request.frame, reply))
        echo = Outcome::Echo::None; // decoded as far as it goes
    if (echo != Outcome::Echo::None && !echoDiffers(request.frame, echo)) {
        m_settle.noteStray(m_clock.tickCount());
        RequestOutcome wrong = outcomeFor(RequestOutcome::Kind::WrongReply, request);
        wrong.frame = bytes;
        wrong.detail = describeMismatch(echo, request.frame, reply);
        wrong.echo = echo;
        // Logged as every checked frame is, but decoded under no code.
        wrong.lines = decodeReply(bytes, 0, false, m_Nums).monitorLines;
        report(wrong);
        return;
    }
    resolveChecked(request, reply, echo);
}

void RequestSession::resolveChecked(const InFlight& request, const Frame& reply, Outcome::Echo echo)
{
    const bool tempHigh = m_tempHigh && m_tempHigh();
    const DecodedReply reading = decodeReply(reply.bytes(), request.pendingCmd, tempHigh, m_Nums);
    m_Nums = reading.nums;
    emit decoded(reading);

    RequestOutcome o = outcomeFor(RequestOutcome::Kind::Answered, request);
    o.frame = reply.bytes();
    o.lines = reading.monitorLines;
    if (reply.isException()) {
        o.kind = RequestOutcome::Kind::Exception;
        o.exceptionCode = reply.exceptionCode();
        o.detail = detailText(o);
        report(o);
        return;
    }
    if (!isWrite(request.frame)) {
        report(o);
        return;
    }
    const bool single = request.frame.function() == Frame::kWriteSingle;
    if (echo != Outcome::Echo::None) {
        o.kind = RequestOutcome::Kind::WriteRefused;
        o.echo = echo;
        o.refusal =
            single ? RequestOutcome::Refusal::EchoDiffers : RequestOutcome::Refusal::AddressCountDiffer;
        o.detail = detailText(o);
        report(o);
        return;
    }
    o.kind = RequestOutcome::Kind::WriteConfirmed;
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
