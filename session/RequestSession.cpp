#include "session/RequestSession.h"

#include "device/Frame.h"
#include "device/RegisterMap.h"
#include "protocol/ExceptionReply.h"
#include "protocol/FrameCodec.h"
#include "protocol/ReplyDecoder.h"
#include "protocol/ReplyMatch.h"
#include "serial/Clock.h"
#include "serial/Sio.h"
#include "serial/Timer.h"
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

quint16 wordAt(const QByteArray& frame, int index)
{
    return quint16(quint8(frame[index]) * 256 + quint8(frame[index + 1]));
}

// Signed difference of two tick counts, right across the counter's wrap.
qint32 since(quint32 now, quint32 then)
{
    return qint32(now - then);
}

} // namespace

RequestSession::RequestSession(Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_Timer1(clock.createTimer()), m_window(clock.createTimer())
{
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
    attach(nullptr);
    m_current.reset();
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
    if (request.size() > Frame::kCount + 1 && quint8(request[Frame::kFunction]) == Frame::kReadHolding)
        return Frame::kReadReplyOverhead + 2 * wordAt(request, Frame::kCount);
    return Frame::kEchoReplyLength;
}

int RequestSession::lineBaud() const
{
    return m_comm ? sioBaudRateForCode(m_comm->CommParam().Baud) : 0;
}

RequestOutcome RequestSession::outcomeFor(RequestOutcome::Kind kind, const InFlight& request) const
{
    RequestOutcome o;
    o.kind = kind;
    o.label = request.label.isEmpty() ? GetHEXString(request.frame) : request.label;
    o.pendingCmd = request.pendingCmd;
    o.station = request.frame.isEmpty() ? 0 : quint8(request.frame[Frame::kStation]);
    o.baud = request.baud;
    o.isWrite =
        request.frame.size() > 1 && (quint8(request.frame[Frame::kFunction]) == Frame::kWriteSingle ||
                                     quint8(request.frame[Frame::kFunction]) == Frame::kWriteMultiple);
    if (request.completedAt)
        o.elapsedMs = since(*request.completedAt, request.sentAt);
    return o;
}

RequestSession::SendResult RequestSession::send(const QByteArray& frame, const QString& label)
{
    if (m_shutDown || !m_comm || !m_comm->PortOpen())
        return SendResult::PortClosed;
    // A reply that is complete but not yet taken belongs to the request that waits for it.
    if (m_current && m_current->completedAt && m_Timer1->isEnabled()) {
        m_Timer1->setEnabled(false);
        ParseReply();
    }
    cancel();
    // Whatever arrived unasked (a late reply, noise, the rest of a sweep) must not be joined to the
    // reply of this request. A replaced request whose reply was coming in loses it here: the next
    // frame is then not its reply.
    if (m_comm->DataLen() > 0 && !m_cancelled.empty())
        m_cancelled.pop_back();
    m_comm->GetData();
    InFlight request{frame, label, m_PendingCmd, lineBaud(), m_clock.tickCount(), std::nullopt, 0};
    const qint32 written = m_comm->SendData(frame);
    if (written != frame.size()) {
        RequestOutcome failed = outcomeFor(RequestOutcome::Kind::SendFailed, request);
        failed.frame = frame;
        failed.sendStatus = written;
        failed.detail = detailText(failed);
        report(failed);
        return SendResult::WriteFailed;
    }
    RequestOutcome sent = outcomeFor(RequestOutcome::Kind::Sent, request);
    sent.frame = frame;
    report(sent);

    const qint32 windowMs = replyWindowMs(int(frame.size()), expectedReplyBytes(frame), request.baud);
    request.windowEnds = request.sentAt + quint32(windowMs);
    m_current = request;
    m_windowExtensions = 0;
    m_window->setEnabled(false);
    m_window->setInterval(windowMs);
    m_window->setEnabled(true);
    return SendResult::Sent;
}

void RequestSession::cancel()
{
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
    m_cancelled.clear(); // the line is quiet: the replaced requests got no reply either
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
    if (bytes.size() < 2 || !CheckCRC(bytes, int(bytes.size()))) {
        RequestOutcome bad = outcomeFor(RequestOutcome::Kind::BadCheck, request);
        bad.frame = bytes;
        report(bad);
        return;
    }
    const ReplyFit fit = replyFit(request.frame, bytes);
    if (fit != ReplyFit::Fits) {
        RequestOutcome wrong = outcomeFor(RequestOutcome::Kind::WrongReply, request);
        wrong.frame = bytes;
        wrong.detail = describeMismatch(fit, request.frame, bytes);
        // Logged as every checked frame is, but decoded under no code.
        wrong.lines = decodeReply(bytes, 0, false, m_Nums).monitorLines;
        report(wrong);
        return;
    }
    resolveChecked(request, bytes);
}

void RequestSession::resolveChecked(const InFlight& request, const QByteArray& bytes)
{
    const bool tempHigh = m_tempHigh && m_tempHigh();
    const DecodedReply reply = decodeReply(bytes, request.pendingCmd, tempHigh, m_Nums);
    m_Nums = reply.nums;
    emit decoded(reply);

    RequestOutcome o = outcomeFor(RequestOutcome::Kind::Answered, request);
    o.frame = bytes;
    o.lines = reply.monitorLines;
    if (isExceptionReply(bytes)) {
        o.kind = RequestOutcome::Kind::Exception;
        o.exceptionCode = quint8(bytes[Frame::kExceptionCode]);
        o.detail = detailText(o);
        report(o);
        return;
    }
    switch (checkWrite(request.frame, bytes)) {
    case WriteCheck::NotAWrite:
        break;
    case WriteCheck::Confirmed:
        o.kind = RequestOutcome::Kind::WriteConfirmed;
        if (quint8(request.frame[Frame::kFunction]) == Frame::kWriteSingle) {
            const quint16 reg = wordAt(request.frame, Frame::kAddress);
            const quint16 value = wordAt(request.frame, Frame::kValue);
            if (reg == registerOf(Param::Address)) {
                o.setting = RequestOutcome::Setting::StationAddress;
                o.settingValue = value;
            } else if (reg == registerOf(Param::Baud)) {
                o.setting = RequestOutcome::Setting::Baud;
                o.settingValue =
                    value < kModuleBaudPositions.size() ? qint32(kModuleBaudPositions[value].value) : 0;
            }
        }
        break;
    case WriteCheck::EchoDiffers:
        o.kind = RequestOutcome::Kind::WriteRefused;
        o.refusal = RequestOutcome::Refusal::EchoDiffers;
        o.detail = detailText(o);
        break;
    case WriteCheck::AddressCountDiffer:
        o.kind = RequestOutcome::Kind::WriteRefused;
        o.refusal = RequestOutcome::Refusal::AddressCountDiffer;
        o.detail = detailText(o);
        break;
    }
    report(o);
}
