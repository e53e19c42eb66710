#include "SimServer.h"

#include "FrameCodec.h"
#include "ModuleRegisters.h"
#include "PseudoTerminal.h"
#include "RequestLog.h"
#include "SlaveTermios.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace {

using namespace std::chrono;

timespec toTimespec(SimServer::Clock::duration d)
{
    const auto ns = std::max(duration_cast<nanoseconds>(d), nanoseconds(0));
    return {time_t(ns.count() / 1'000'000'000), long(ns.count() % 1'000'000'000)};
}

} // namespace

SimServer::SimServer(PseudoTerminal& pty, ModuleRegisters& registers, RequestLog& log, Settings settings)
    : m_pty(pty), m_registers(registers), m_responder(registers), m_log(log), m_settings(settings),
      m_frames(registers.line().frameGap()), m_flood(registers.line().baud)
{
}

int SimServer::run(int stopFd)
{
    m_start = Clock::now();
    m_flood.restart(m_start);
    for (;;) {
        updatePeer(Clock::now());
        bool stop = false;
        if (!waitForEvents(stopFd, Clock::now(), stop))
            return 1;
        if (stop)
            return 0;
        const Clock::time_point now = Clock::now();
        completeFrame(now);
        sendDueReplies(now);
        floodLine(now);
    }
}

// While a program holds the port, waits on the master until the next deadline; otherwise the master
// reports a hang-up without pause, so the loop sleeps for kIdleRecheck and looks again.
bool SimServer::waitForEvents(int stopFd, Clock::time_point now, bool& stop)
{
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {m_pty.masterFd(), POLLIN, 0}};
    const nfds_t count = m_peerOpen ? 2 : 1;
    const std::optional<Clock::time_point> deadline = m_peerOpen ? nextDeadline(now) : now + kIdleRecheck;
    timespec wait{};
    if (deadline)
        wait = toTimespec(*deadline - now);
    if (::ppoll(fds, count, deadline ? &wait : nullptr, nullptr) < 0 && errno != EINTR)
        return false;
    stop = fds[0].revents != 0;
    if (m_peerOpen && fds[1].revents != 0)
        receive(Clock::now());
    return true;
}

std::optional<SimServer::Clock::time_point> SimServer::nextDeadline(Clock::time_point now) const
{
    std::optional<Clock::time_point> next;
    auto consider = [&next](Clock::time_point t) { next = next ? std::min(*next, t) : t; };
    if (m_frames.pending())
        consider(m_frames.frameEnd());
    if (!m_replies.empty())
        consider(m_replies.front().due);
    if (flooding(now))
        consider(now + kFloodTick);
    return next;
}

void SimServer::updatePeer(Clock::time_point now)
{
    const bool open = m_pty.peerOpen();
    if (open == m_peerOpen)
        return;
    m_peerOpen = open;
    if (open) {
        m_flood.restart(now);
        const std::optional<ToolLine> tool = readSlaveLine(m_pty.masterFd());
        log(now,
            QStringLiteral("port opened (%1)").arg(tool ? tool->text() : QStringLiteral("settings unknown")));
        return;
    }
    // A request that was still arriving is taken as it stands; replies due later go nowhere.
    if (std::optional<FrameAssembler::Frame> last = m_frames.take(Clock::time_point::max()))
        handleFrame(*last, now);
    if (!m_replies.empty())
        log(now, QStringLiteral("%1 reply(s) dropped: port closed").arg(m_replies.size()));
    m_replies.clear();
    m_pty.discardUnread();
    log(now, QStringLiteral("port closed"));
}

// The settings are read with every chunk, since the program may reconfigure its end between frames.
void SimServer::receive(Clock::time_point now)
{
    QByteArray bytes;
    if (m_pty.read(bytes) != PseudoTerminal::ReadStatus::Data)
        return;
    m_toolLine = readSlaveLine(m_pty.masterFd());
    const bool matched = m_toolLine && m_toolLine->matches(m_registers.line());
    m_frames.append(bytes, now, matched);
}

void SimServer::completeFrame(Clock::time_point now)
{
    if (std::optional<FrameAssembler::Frame> frame = m_frames.take(now))
        handleFrame(*frame, now);
}

void SimServer::handleFrame(const FrameAssembler::Frame& frame, Clock::time_point now)
{
    const QString received = QStringLiteral("RX %1 -> ").arg(GetHEXString(frame.bytes));
    const QString refusal = lineRefusal(frame, now);
    if (!refusal.isEmpty()) {
        log(now, received + refusal);
        return;
    }
    m_registers.setElapsed(duration_cast<milliseconds>(now - m_start));
    const ModbusResponse response = m_responder.respond(frame.bytes);
    // A write may have changed the line; the reply still goes out as composed.
    m_frames.setGap(m_registers.line().frameGap());
    if (response.reply.isEmpty()) {
        log(now, received + response.text());
        return;
    }
    m_replies.push_back({now + m_settings.replyDelay, response.reply});
    log(now, received + response.text() + QStringLiteral(", TX ") + GetHEXString(response.reply));
}

// Why a frame is not even looked at; empty when it is.
QString SimServer::lineRefusal(const FrameAssembler::Frame& frame, Clock::time_point now) const
{
    if (flooding(now))
        return QStringLiteral("ignored: flooding");
    if (frame.overrun)
        return QStringLiteral("ignored: more than %1 bytes without a pause").arg(FrameAssembler::kMaxFrame);
    if (!frame.lineMatched) {
        return QStringLiteral("ignored: sent at %1; module at %2")
            .arg(m_toolLine ? m_toolLine->text() : QStringLiteral("unknown settings"),
                 m_registers.line().text());
    }
    return {};
}

void SimServer::sendDueReplies(Clock::time_point now)
{
    while (!m_replies.empty() && m_replies.front().due <= now) {
        // Written only while someone listens: bytes queued on a closed slave would reach the next program.
        if (m_pty.peerOpen())
            m_pty.write(m_replies.front().bytes);
        else
            log(now, QStringLiteral("reply dropped: port closed"));
        m_replies.pop_front();
    }
}

void SimServer::floodLine(Clock::time_point now)
{
    if (!flooding(now)) {
        if (m_settings.flood && !m_floodOver) {
            m_floodOver = true;
            log(now, QStringLiteral("flood over, answering"));
        }
        return;
    }
    const QByteArray garbage = m_flood.take(now);
    if (m_peerOpen && !garbage.isEmpty())
        m_pty.write(garbage);
}

bool SimServer::flooding(Clock::time_point now) const
{
    return m_settings.flood && (m_settings.floodFor.count() == 0 || now - m_start < m_settings.floodFor);
}

void SimServer::log(Clock::time_point now, const QString& text)
{
    m_log.write(duration_cast<milliseconds>(now - m_start), text);
}
