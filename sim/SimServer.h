#pragma once

#include "sim/FloodSource.h"
#include "sim/FrameAssembler.h"
#include "sim/ReplySchedule.h"
#include "sim/ToolLine.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

class ControlInterpreter;
class ControlSource;
class OpenWatch;
class PseudoTerminal;
class RequestLog;
class StationBus;

// The stations on their line: takes frames from the pseudo-terminal, answers them as a wire at the line's
// rate would carry them (the request's own time on the line, the turnaround, then the reply byte by
// byte), or floods the line with garbage; carries out control commands as they come. One thread, one
// poll; nothing runs while nothing happens, and while no program has the port open the loop waits for
// an open of the slave device (OpenWatch), looking again every kIdleRecheck in any case.
class SimServer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kIdleRecheck{10};
    static constexpr std::chrono::milliseconds kFloodTick{10};

    struct Settings {
        std::chrono::milliseconds extraTurnaround{0};
        bool flood = false;
        std::chrono::milliseconds floodFor{0}; // 0: for ever
    };

    // Control commands go to interpreter, acknowledged on stdout.
    SimServer(PseudoTerminal& pty, StationBus& bus, RequestLog& log, ControlInterpreter& interpreter,
              Settings settings);
    ~SimServer();

    void addControlSource(ControlSource* source);

    // Serves until stopFd becomes readable. Returns 0, or 1 when the line fails.
    int run(int stopFd);

private:
    struct PendingReply {
        ReplySchedule schedule;
        QByteArray bytes;
        qsizetype sent = 0;
    };

    bool waitForEvents(int stopFd, Clock::time_point now, bool& stop);
    std::optional<Clock::time_point> nextDeadline(Clock::time_point now) const;
    void updatePeer(Clock::time_point now);
    void receive(Clock::time_point now);
    void completeFrame(Clock::time_point now);
    void handleFrame(const FrameAssembler::Frame& frame, Clock::time_point now);
    void schedule(const QByteArray& reply, const LineSettings& line, Clock::time_point requestEnd);
    void sendDueReplies(Clock::time_point now);
    void runControl(ControlSource& source, Clock::time_point now);
    void floodLine(Clock::time_point now);
    bool flooding(Clock::time_point now) const;
    std::chrono::milliseconds elapsed(Clock::time_point now) const;
    void log(Clock::time_point now, const QString& text);

    PseudoTerminal& m_pty;
    StationBus& m_bus;
    RequestLog& m_log;
    ControlInterpreter& m_interpreter;
    Settings m_settings;
    FrameAssembler m_frames;
    FloodSource m_flood;
    std::unique_ptr<OpenWatch> m_openWatch;
    std::deque<PendingReply> m_replies;
    Clock::time_point m_lineFree{}; // when the module's last reply has left
    QList<ControlSource*> m_controls;
    Clock::time_point m_start{};
    bool m_peerOpen = false;
    bool m_floodOver = false;
};
