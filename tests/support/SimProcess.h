#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

// The simulated module (kt70sim) as a child process for end-to-end tests. It runs in a private port
// directory: unless the arguments say --link, it links itself as comN there (COM1 when nothing else is
// linked). A test that points the tool at it sets KT70_PORT_DIR to overrideDir() before it creates the
// serial backend:
//
//     SimProcess sim;
//     ASSERT_TRUE(sim.start({"--baud", "19200", "--no-drift"})) << qPrintable(sim.errorString());
//     qputenv("KT70_PORT_DIR", sim.overrideDir().toUtf8());
//     ... open COM sim.comNumber() ...
//
// Control commands go to its stdin; command() waits for the acknowledgement:
//
//     EXPECT_EQ(sim.command("bath 1 37.5"), "ok bath 1 37.5");
//     EXPECT_EQ(sim.command("station 5 mute"), "ok station 5 mute");
//
// Several stations: start({"--stations", "1,2,5-8"}); stations() lists them.
// The process is ended (SIGTERM, then SIGKILL) when the object goes, whatever the test did.
class SimProcess {
public:
    static constexpr std::chrono::milliseconds kReadyTimeout{5000};
    static constexpr std::chrono::milliseconds kStopTimeout{3000};
    static constexpr std::chrono::milliseconds kCommandTimeout{2000};

    SimProcess();
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the simulator and waits, at most readyTimeout, for its ready line. False when it did not
    // come (errorString() says why); the process is then ended.
    bool start(const QStringList& arguments = {}, std::chrono::milliseconds readyTimeout = kReadyTimeout);
    // SIGTERM and a bounded wait. True when the simulator ended by itself with exit code 0.
    bool stop(std::chrono::milliseconds timeout = kStopTimeout);
    // Sends one control command (see kt70sim --help) and waits, at most timeout, for its acknowledgement:
    // the "ok ..." or "error ..." line, or an empty string when none came.
    QString command(const QString& line, std::chrono::milliseconds timeout = kCommandTimeout);
    // The next acknowledgement, of a command sent some other way (the --control FIFO); empty when none came.
    QString nextAck(std::chrono::milliseconds timeout = kCommandTimeout);
    // Sends a signal without waiting (SIGINT, SIGTERM, ...).
    void signal(int signalNumber);
    bool waitForFinished(std::chrono::milliseconds timeout);

    bool isRunning() const;
    qint64 processId() const;
    int exitCode() const;
    // Why start() failed, with what the simulator wrote on stderr.
    QString errorString() const;

    // From the ready line.
    const QString& readyLine() const { return m_readyLine; }
    int comNumber() const { return m_com; }
    const QString& devicePath() const { return m_device; }
    const QString& linkPath() const { return m_link; }
    quint32 baudRate() const { return m_baud; }
    int station() const { return m_station; }
    // Every station on the line, ascending; one for a single station.
    const QList<int>& stations() const { return m_stations; }
    // Started with --tcp-listen or --rtu-tcp-listen: the address of that scheme ("tcp", "rtu+tcp"),
    // its port the one the simulator got; empty when it does not listen so.
    QString address(const QString& scheme) const;

    // The private port directory; also a place for files a test wants removed afterwards (logs).
    QString overrideDir() const { return m_dir.path(); }
    // User plus system CPU time the simulator has used so far (Linux, from /proc); -1 when unknown.
    std::chrono::milliseconds cpuTime() const;

    static QString program();

private:
    bool waitForReadyLine(std::chrono::milliseconds timeout);
    void kill();

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
    QString m_readyLine;
    QString m_device;
    QString m_link;
    int m_com = 0;
    quint32 m_baud = 0;
    int m_station = 0;
    QList<int> m_stations;
    QStringList m_addresses;
};
