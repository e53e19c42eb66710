#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <ostream>

// Texts in failure messages as text, not as arrays of UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// kt70ctl as a child process: the built binary, a private port directory and a private settings
// folder (XDG_CONFIG_HOME), so that neither the user's ports nor the window's last choice leak into a
// test; a test may write the window's remembered settings there. Its data folder (XDG_DATA_HOME) is
// private too, so that the history kt70ctl writes is the test's own.
class CtlRun {
public:
    static constexpr std::chrono::milliseconds kTimeout{15000};

    struct Result {
        bool finished = false;
        int exitCode = -1;
        QString out;
        QString err;
    };

    explicit CtlRun(QString portDir);

    // Runs to the end, at most timeout.
    Result run(const QStringList& arguments, std::chrono::milliseconds timeout = kTimeout);
    // Runs to the end with stdin, stdout and stderr on a pseudo-terminal of util-linux's script, as from
    // a person's shell; out holds what the terminal showed (stdout and stderr together, lines ending in
    // "\r\n"). Not finished when script is missing.
    Result runOnTerminal(const QStringList& arguments, std::chrono::milliseconds timeout = kTimeout);
    static bool terminalRunsAvailable();
    // Starts without waiting; for monitor, stopped by a signal.
    void start(const QStringList& arguments);
    QProcess& process() { return m_process; }
    Result finish(std::chrono::milliseconds timeout = kTimeout);

    // Changes to the environment of the runs from now on, made after the private folders are set.
    void adjustEnvironment(std::function<void(QProcessEnvironment&)> adjust) { m_adjust = std::move(adjust); }

    static QString program();
    // The file where the window keeps its settings for this run.
    QString windowSettingsFile() const;
    // The run's own data folder (XDG_DATA_HOME), where kt70ctl keeps the history by default.
    QString dataFolder() const;
    QString historyFile() const;

private:
    QString m_portDir;
    QTemporaryDir m_config;
    QProcess m_process;
    std::function<void(QProcessEnvironment&)> m_adjust;
    bool m_onTerminal = false;
};
