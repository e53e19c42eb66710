#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// What one run of mbpoll (KT70_MBPOLL, the independent master) left: whether it ended within five
// seconds, its exit code and what it printed.
struct MbpollRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

inline MbpollRun runMbpoll(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(KT70_MBPOLL), args);
    MbpollRun run;
    run.finished = p.waitForFinished(5000);
    if (!run.finished)
        p.kill();
    run.exitCode = p.exitCode();
    run.output = QString::fromLocal8Bit(p.readAll());
    return run;
}

// Whether the run printed this value for the register.
inline bool shows(const MbpollRun& run, int reg, int value)
{
    return QRegularExpression(QStringLiteral(R"(\[%1\]:\s+%2\b)").arg(reg).arg(value))
        .match(run.output)
        .hasMatch();
}
