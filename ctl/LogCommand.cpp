/*
 * Prints a traffic log as a table by handing the work to showLog. The command's own part is to
 * check the words, rebuild the filters as an argument list, and route the result: the table goes
 * to stdout, the problems to Console one line at a time.
 */
#include "ctl/LogCommand.h"

#include "ctl/Console.h"

#include "trafficlog/LogShow.h"

#include <QTextStream>

namespace {

// The filters that run passes on. A new one must appear both here and in options(), under the same
// name.
const char* const kFilters[] = {"from", "to", "station", "outcome"};

} // namespace

QList<QCommandLineOption> LogCommand::options()
{
    return {
        {QStringLiteral("from"), QStringLiteral("Entries from this local time on (2026-12-31T08:00)."),
         QStringLiteral("time")},
        {QStringLiteral("to"), QStringLiteral("Entries up to this local time."), QStringLiteral("time")},
        {QStringLiteral("station"), QStringLiteral("Entries of this station only."), QStringLiteral("n")},
        {QStringLiteral("outcome"), QStringLiteral("Only these outcomes: no-reply,exception,..."),
         QStringLiteral("kinds")},
    };
}

ExitCode LogCommand::run()
{
    const QStringList& words = m_invocation.arguments;
    if (words.size() != 2 || words.first() != QLatin1String("show")) {
        Console::message(QStringLiteral("log takes \"show FILE\" (kt70ctl log --help)"));
        return ExitCode::UsageOrBadValue;
    }
    // The reader checks the file and the filters' values itself.
    QStringList args = words.mid(1);
    // Filters not given are left out. "show x.log --station 5" becomes x.log, --station, 5.
    for (const char* name : kFilters) {
        const QString option = QLatin1String(name);
        if (m_invocation.isSet(option))
            args << QStringLiteral("--") + option << m_invocation.value(option);
    }
    QTextStream out(stdout);
    QString problems;
    QTextStream err(&problems);
    const int shown = showLog(args, out, err);
    // Flushed before the problems are printed, so the table does not wait in the stream's buffer
    // behind them.
    out.flush();
    err.flush();
    for (const QString& line : problems.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        Console::message(line);
    // Any result other than kExitOk becomes the one failure code.
    return shown == LogShow::kExitOk ? ExitCode::Success : ExitCode::UsageOrBadValue;
}
