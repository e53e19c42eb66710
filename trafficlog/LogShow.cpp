/*
 * Prints the entries of a log file that pass the filters given on the command line. The words are
 * first parsed into one Parsed value, whose non-empty error ends the run before the file is
 * touched. The file is then scanned once to measure and again to print. The table goes to out and
 * every complaint to err, so a redirected table holds no messages.
 */
#include "trafficlog/LogShow.h"

#include "trafficlog/LogError.h"
#include "trafficlog/TrafficLogReader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <optional>

namespace {

const QString kUsage = QStringLiteral(
    "usage: kt70ctl log show FILE [--from TIME] [--to TIME] [--station N] [--outcome KIND[,KIND...]]");

// A bare date as "from" means its first moment, as "to" its last.
std::optional<QDateTime> parseTime(QString text, bool endOfDay)
{
    text.replace(QLatin1Char(' '), QLatin1Char('T'));
    // Tried before the date-time form, which would read a bare date as midnight for --to as well.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return endOfDay ? QDateTime(date, QTime(23, 59, 59, 999)) : QDateTime(date, QTime(0, 0));
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

struct Parsed {
    QString file;
    TrafficLogReader::Filter filter;
    QString error; // the option that could not be used
};

// Empty pieces are skipped, so "late,,sent" gives two kinds, while "," alone gives none and fails.
// One unknown word fails the whole list; kinds inserted before it stay in out, which the caller
// then does not use.
bool parseOutcomes(const QString& list, std::set<TrafficEntry::Outcome>& out)
{
    for (const QString& word : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto outcome = outcomeFromKeyword(word.trimmed());
        if (!outcome)
            return false;
        out.insert(*outcome);
    }
    return !out.empty();
}

Parsed parse(const QStringList& args)
{
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("time"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("time"));
    const QCommandLineOption station(QStringLiteral("station"), QString(), QStringLiteral("n"));
    const QCommandLineOption outcome(QStringLiteral("outcome"), QString(), QStringLiteral("kinds"));
    QCommandLineParser parser;
    parser.addOptions({from, to, station, outcome});
    Parsed p;
    // parse() takes the first word for the program's name, so a placeholder goes before the real
    // arguments. Unlike process(), it returns on a bad option and leaves the exit code to showLog.
    if (!parser.parse(QStringList{QStringLiteral("log-show")} + args)) {
        p.error = parser.errorText();
        return p;
    }
    // Exactly one file is accepted: "a.log b.log" ends up as the error "FILE: a.log b.log".
    if (parser.positionalArguments().size() != 1) {
        p.error = QStringLiteral("FILE: ") + parser.positionalArguments().join(QLatin1Char(' '));
        return p;
    }
    p.file = parser.positionalArguments().first();
    // The assignment inside the condition stores the time and tests it at once. These checks do
    // not return early, so with several bad options the last one checked is reported.
    if (parser.isSet(from) && !(p.filter.from = parseTime(parser.value(from), false)))
        p.error = QStringLiteral("--from ") + parser.value(from);
    if (parser.isSet(to) && !(p.filter.to = parseTime(parser.value(to), true)))
        p.error = QStringLiteral("--to ") + parser.value(to);
    if (parser.isSet(station)) {
        bool ok = false;
        // Stored before the range check: 0 and 255 pass, 256 sets the error, and showLog then
        // quits before the filter is used.
        p.filter.station = parser.value(station).toInt(&ok);
        if (!ok || *p.filter.station < 0 || *p.filter.station > 255)
            p.error = QStringLiteral("--station ") + parser.value(station);
    }
    if (parser.isSet(outcome) && !parseOutcomes(parser.value(outcome), p.filter.outcomes))
        p.error = QStringLiteral("--outcome ") + parser.value(outcome);
    return p;
}

} // namespace

int showLog(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const Parsed p = parse(args);
    if (!p.error.isEmpty()) {
        err << describe(LogError::BadOption, p.error) << '\n' << kUsage << '\n';
        return LogShow::kExitUsage;
    }
    QFile file(p.file);
    if (!file.open(QIODevice::ReadOnly)) {
        err << describe(LogError::FileUnreadable, p.file) << '\n';
        return LogShow::kExitUnreadable;
    }
    // Two passes over the file, so that the table lines up without holding the log in memory: the
    // first finds the widest bytes column among the entries shown, the second prints them.
    int width = 0;
    TrafficLogReader::Result r = TrafficLogReader::scan(file, [&](const TrafficEntry& e) {
        if (p.filter.matches(e))
            width = std::max(width, TrafficLogReader::bytesWidth(e));
    });
    // Checked before the heading is printed, so a file of another kind leaves out empty.
    if (r.notALog()) {
        err << QCoreApplication::translate("LogShow", "不是通讯记录文件: %1").arg(p.file) << '\n';
        return LogShow::kExitUnreadable;
    }
    out << TrafficLogReader::tableHeading(width);
    if (!file.isSequential() && file.seek(0)) {
        // This result replaces the first one, so the notes below count what the printing pass met,
        // even if the log grew in between.
        r = TrafficLogReader::scan(file, [&](const TrafficEntry& e) {
            if (p.filter.matches(e))
                out << TrafficLogReader::tableRow(e, width);
        });
    }
    // Left-out lines are only mentioned: the exit code stays 0.
    if (r.cutLastLine)
        err << QCoreApplication::translate("LogShow", "最后一行不完整, 已略去") << '\n';
    if (r.skippedLines > 0)
        err << QCoreApplication::translate("LogShow", "%n 行无法读取, 已略去", nullptr, r.skippedLines)
            << '\n';
    return LogShow::kExitOk;
}
