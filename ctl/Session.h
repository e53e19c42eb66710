#pragma once

#include "ctl/ExitCode.h"
#include "ctl/Invocation.h"
#include "ctl/LineOptions.h"

#include "device/DeviceClient.h"
#include "device/Line.h"
#include "device/TransactionEngine.h"

#include "base/QtClock.h"

#include <chrono>
#include <memory>
#include <optional>

// One module on one open line, for the commands that talk to a single station: the line options
// resolved (given, else remembered by the window, else 9600 8N1 at station 1), the port opened (a serial
// port, or the connection to a gateway), an engine and a typed client on it, and with --log its
// traffic in a log file.
class TrafficLog;
class TrafficRecorder;

class Session {
public:
    // The line options of the invocation; nothing, with the reason said on stderr, when they are bad.
    static std::optional<LineOptions> lineOptions(const Invocation& invocation);

    // A session on the invocation's line with its port open; no session, with the reason said on
    // stderr and the exit code to end with, when the options are bad or the port does not open.
    struct Opened {
        std::unique_ptr<Session> session;
        ExitCode exit = ExitCode::Success;
    };
    static Opened openFrom(const Invocation& invocation);

    explicit Session(const LineOptions& options);
    // Keeps the port open until no reply is still owed on it.
    ~Session();

    // Opens the port; on failure says why on stderr and gives the exit code.
    ExitCode open();
    // Other settings on the same port (after a write that moved the module to them).
    Outcome reopen(const PortSettings& settings);
    // Talks to another station from now on (after the module took a new address).
    void moveTo(quint8 station);

    const PortSettings& settings() const { return m_settings; }
    // "COM3 (/dev/ttyUSB0) at 9600 8N1, station 1"; "tcp://127.0.0.1:1502 unit 1" behind a gateway.
    QString lineText() const;
    // What the port name stands for: the device of a COM number, else the name itself.
    QString device() const;
    QtClock& clock() { return m_clock; }
    Line& line() { return *m_line; }
    TransactionEngine& engine() { return *m_engine; }
    DeviceClient& client() { return *m_client; }

private:
    PortSettings m_settings;
    QtClock m_clock;
    std::unique_ptr<Line> m_line;
    std::unique_ptr<TransactionEngine> m_engine;
    std::unique_ptr<DeviceClient> m_client;
    std::unique_ptr<TrafficLog> m_log;
    std::unique_ptr<TrafficRecorder> m_recorder;
};

// "8N1", "8E2" ...
QString framingText(const PortSettings& settings);
