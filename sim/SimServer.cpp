/*
 * Serves simulated Modbus stations on a pseudo-terminal from one thread, timing each reply as a
 * serial wire would. Each pass of run() checks whether a program holds the port, sleeps until
 * something is readable or due, then completes a frame, writes the reply bytes that have fallen
 * due and adds garbage if flooding. A received chunk goes to m_frames; a finished frame goes
 * through handleFrame() to the bus, and any reply waits in m_replies. m_peerOpen decides which
 * descriptor is watched, and m_start is the zero of the log times and the flood period.
 */
#include "sim/SimServer.h"

#include "protocol/FrameCodec.h"
#include "sim/ControlInterpreter.h"
#include "sim/ControlSource.h"
#include "sim/OpenWatch.h"
#include "sim/PseudoTerminal.h"
#include "sim/RequestLog.h"
#include "sim/SlaveTermios.h"
#include "sim/StationBus.h"
#include "sim/WirePacing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <vector>

namespace {

using namespace std::chrono;

// A deadline already past becomes a zero wait, because ppoll rejects a negative timeout; 10 ms
// becomes {0, 10'000'000}.
timespec toTimespec(SimServer::Clock::duration d)
{
    const auto ns = std::max(duration_cast<nanoseconds>(d), nanoseconds(0));
    return {time_t(ns.count() / 1'000'000'000), long(ns.count() % 1'000'000'000)};
}

// The settings the tool's bytes cross the line at. Parity cannot be read from a pseudo-terminal; the
// module's own is taken, since a frame at another parity would not be received anyway.
LineSettings lineOf(const ToolLine& tool, LineSettings::Parity parity)
{
    return {tool.outputBaud, parity,
            tool.twoStopBits ? LineSettings::StopBits::Two : LineSettings::StopBits::One};
}

} // namespace

// The bus must hold at least one station: station 0 supplies the first frame gap and the flood
// rate. The watch is built on the slave's path, so the pseudo-terminal has to be open by now.
SimServer::SimServer(PseudoTerminal& pty, StationBus& bus, RequestLog& log, ControlInterpreter& interpreter,
                     Settings settings)
    : m_pty(pty), m_bus(bus), m_log(log), m_interpreter(interpreter), m_settings(settings),
      m_frames(bus.station(0).registers().line().frameGap()), m_flood(bus.station(0).registers().line().baud),
      m_openWatch(std::make_unique<OpenWatch>(pty.slavePath()))
{
}

// Defined here because destroying the unique_ptr needs the complete OpenWatch, which the header
// only declares.
SimServer::~SimServer() = default;

// The pointer is kept, not owned: the source must live as long as run() does.
void SimServer::addControlSource(ControlSource* source)
{
    m_controls << source;
}

int SimServer::run(int stopFd)
{
    m_start = Clock::now();
    m_flood.restart(m_start);
    for (;;) {
        // Before the wait, since m_peerOpen selects the descriptor and the deadline used there.
        updatePeer(Clock::now());
        bool stop = false;
        if (!waitForEvents(stopFd, Clock::now(), stop))
            return 1;
        if (stop)
            return 0;
        // Read afresh, as the wait may have taken any length of time. Completing a frame comes
        // before sending, so a reply already due goes out in the same pass.
        const Clock::time_point now = Clock::now();
        completeFrame(now);
        sendDueReplies(now);
        floodLine(now);
    }
}

// While a program holds the port, waits on the master until the next deadline; otherwise the master
// reports a hang-up without pause, so the loop waits for an open of the slave (or kIdleRecheck, should
// the watch be missing) and looks again.
bool SimServer::waitForEvents(int stopFd, Clock::time_point now, bool& stop)
{
    // Order matters for reading the results: the stop descriptor at 0, control source i at i + 1,
    // and the master or the watch last.
    std::vector<pollfd> fds{{stopFd, POLLIN, 0}};
    for (ControlSource* c : m_controls)
        fds.push_back({c->fd(), POLLIN, 0}); // a negative descriptor is skipped by poll
    const std::size_t master = fds.size();
    if (m_peerOpen)
        fds.push_back({m_pty.masterFd(), POLLIN, 0});
    else
        fds.push_back({m_openWatch->fd(), POLLIN, 0});
    const std::optional<Clock::time_point> deadline = m_peerOpen ? nextDeadline(now) : now + kIdleRecheck;
    timespec wait{};
    if (deadline)
        wait = toTimespec(*deadline - now);
    // ppoll takes nanoseconds where poll counts whole milliseconds, too coarse for pacing: ten
    // bits at 115200 bit/s last about 87 µs. With no deadline the wait is unlimited. An
    // interrupted wait counts as a wake-up without events.
    if (::ppoll(fds.data(), nfds_t(fds.size()), deadline ? &wait : nullptr, nullptr) < 0 && errno != EINTR)
        return false;
    stop = fds[0].revents != 0;
    if (m_peerOpen && fds[master].revents != 0)
        receive(Clock::now());
    else if (!m_peerOpen && fds[master].revents != 0)
        m_openWatch->drain();
    for (int i = 0; i < m_controls.size(); ++i) {
        if (fds[std::size_t(i) + 1].revents != 0)
            runControl(*m_controls[i], Clock::now());
    }
    return true;
}

// The earliest of the pending frame's end, the next byte of the front reply and the next flood
// tick. Later replies need no look, because schedule() never starts one before its predecessor
// ends. Nothing means that only a descriptor can wake the loop.
std::optional<SimServer::Clock::time_point> SimServer::nextDeadline(Clock::time_point now) const
{
    std::optional<Clock::time_point> next;
    auto consider = [&next](Clock::time_point t) { next = next ? std::min(*next, t) : t; };
    if (m_frames.pending())
        consider(m_frames.frameEnd());
    if (!m_replies.empty())
        consider(m_replies.front().schedule.nextWrite(m_replies.front().sent));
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
    const std::optional<ToolLine> tool = readSlaveLine(m_pty.masterFd());
    // If the settings cannot be read, the character time stays zero, the previous gap is kept, and
    // the frame carries no line, so no station hears it.
    Clock::duration character{};
    if (tool) {
        const LineSettings line = lineOf(*tool, m_bus.station(0).registers().line().parity);
        character = WirePacing(line).characters(1);
        m_frames.setGap(line.frameGap());
    }
    m_frames.append(bytes, now, tool, character);
}

void SimServer::completeFrame(Clock::time_point now)
{
    if (std::optional<FrameAssembler::Frame> frame = m_frames.take(now))
        handleFrame(*frame, now);
}

// Tests run from the line inwards: flooding, overrun, refusal by the bus, silence, reply. The
// first two return before the bus is asked, so such a frame changes no register.
void SimServer::handleFrame(const FrameAssembler::Frame& frame, Clock::time_point now)
{
    const QString received = QStringLiteral("RX %1 -> ").arg(GetHEXString(frame.bytes));
    if (flooding(now)) {
        log(now, received + QStringLiteral("ignored: flooding"));
        return;
    }
    if (frame.overrun) {
        log(now,
            received +
                QStringLiteral("ignored: more than %1 bytes without a pause").arg(FrameAssembler::kMaxFrame));
        return;
    }
    const StationBus::Answer answer = m_bus.respond(frame, elapsed(now));
    if (!answer.refusal.isEmpty()) {
        log(now, received + answer.refusal);
        return;
    }
    // The prefix appears only if several stations share the line and one of them looked at the
    // frame; otherwise answer.station is -1 or the prefix would add nothing.
    const QString station =
        m_bus.size() > 1 && answer.station >= 0
            ? QStringLiteral("station %1: ").arg(m_bus.station(answer.station).registers().station())
            : QString();
    if (answer.response.reply.isEmpty()) {
        log(now, received + station + answer.response.text());
        return;
    }
    // Counted from the frame's end, not from now, so a late wake-up does not lengthen the
    // turnaround. The TX entry is logged here, when the reply is queued, not when its bytes leave.
    schedule(answer.response.reply, answer.line, frame.end);
    log(now, received + station + answer.response.text() + QStringLiteral(", TX ") +
                 GetHEXString(answer.response.reply));
}

// The reply's first start bit follows the request's end on the wire after the turnaround, and never
// overlaps the module's previous reply.
void SimServer::schedule(const QByteArray& reply, const LineSettings& line, Clock::time_point requestEnd)
{
    const WirePacing pacing(line);
    const Clock::time_point start =
        std::max(requestEnd + pacing.turnaround(m_settings.extraTurnaround), m_lineFree);
    const ReplySchedule s{start, pacing.characters(1), reply.size()};
    m_lineFree = s.end();
    m_replies.push_back({s, reply, 0});
}

void SimServer::sendDueReplies(Clock::time_point now)
{
    while (!m_replies.empty()) {
        PendingReply& r = m_replies.front();
        // dueBy() gives the total due so far, not the increment: with 5 due and 3 sent, the two
        // bytes from offset 3 are written.
        const qsizetype due = r.schedule.dueBy(now);
        if (due > r.sent) {
            // Written only while someone listens: bytes queued on a closed slave would reach the next
            // program.
            if (m_pty.peerOpen())
                m_pty.write(r.bytes.mid(r.sent, due - r.sent));
            // Advances even when nothing was written, so a reply without a listener still runs out
            // on time instead of blocking the queue.
            r.sent = due;
        }
        if (r.sent < r.bytes.size())
            return;
        m_replies.pop_front();
    }
}

void SimServer::runControl(ControlSource& source, Clock::time_point now)
{
    for (const QString& line : source.readLines()) {
        const std::optional<QString> ack = m_interpreter.execute(line, elapsed(now));
        if (!ack)
            continue;
        std::printf("%s\n", qPrintable(*ack));
        // Stdout into a pipe is fully buffered; without the flush a script waiting for the
        // acknowledgement would hang.
        std::fflush(stdout);
        log(now, QStringLiteral("control: ") + *ack);
    }
}

void SimServer::floodLine(Clock::time_point now)
{
    if (!flooding(now)) {
        // m_floodOver keeps this message to one appearance. The last tick set during the flood
        // wakes the loop after its end: with floodFor at 500 ms, a tick set at 495 ms fires at 505
        // ms.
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

// The period runs from the start of run(), not from the opening of the port, and its end is
// exclusive: with 500 ms, 499 still floods and 500 does not.
bool SimServer::flooding(Clock::time_point now) const
{
    return m_settings.flood && (m_settings.floodFor.count() == 0 || now - m_start < m_settings.floodFor);
}

std::chrono::milliseconds SimServer::elapsed(Clock::time_point now) const
{
    return duration_cast<milliseconds>(now - m_start);
}

void SimServer::log(Clock::time_point now, const QString& text)
{
    m_log.write(elapsed(now), text);
}
