#pragma once

#include "FloodSource.h"
#include "FrameAssembler.h"
#include "ModbusResponder.h"
#include "ToolLine.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <deque>
#include <optional>

class ModuleRegisters;
class PseudoTerminal;
class RequestLog;

// The module on its line: takes frames from the pseudo-terminal, answers them after the reply delay, or
// floods the line with garbage. One thread, one poll; nothing runs while nothing happens, and while no
// program has the port open the loop only looks for one every kIdleRecheck.
class SimServer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kIdleRecheck{10};
    static constexpr std::chrono::milliseconds kFloodTick{10};

    struct Settings {
        std::chrono::milliseconds replyDelay{5};
        bool flood = false;
        std::chrono::milliseconds floodFor{0}; // 0: for ever
    };

    SimServer(PseudoTerminal& pty, ModuleRegisters& registers, RequestLog& log, Settings settings);

    // Serves until stopFd becomes readable. Returns 0, or 1 when the line fails.
    int run(int stopFd);

private:
    struct PendingReply {
        Clock::time_point due;
        QByteArray bytes;
    };

    bool waitForEvents(int stopFd, Clock::time_point now, bool& stop);
    std::optional<Clock::time_point> nextDeadline(Clock::time_point now) const;
    void updatePeer(Clock::time_point now);
    void receive(Clock::time_point now);
    void completeFrame(Clock::time_point now);
    void handleFrame(const FrameAssembler::Frame& frame, Clock::time_point now);
    QString lineRefusal(const FrameAssembler::Frame& frame, Clock::time_point now) const;
    void sendDueReplies(Clock::time_point now);
    void floodLine(Clock::time_point now);
    bool flooding(Clock::time_point now) const;
    void log(Clock::time_point now, const QString& text);

    PseudoTerminal& m_pty;
    ModuleRegisters& m_registers;
    ModbusResponder m_responder;
    RequestLog& m_log;
    Settings m_settings;
    FrameAssembler m_frames;
    FloodSource m_flood;
    std::deque<PendingReply> m_replies;
    std::optional<ToolLine> m_toolLine; // as read with the last bytes received
    Clock::time_point m_start{};
    bool m_peerOpen = false;
    bool m_floodOver = false;
};
