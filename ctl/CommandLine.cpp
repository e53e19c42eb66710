#include "ctl/CommandLine.h"

#include "ctl/ApplyCommand.h"
#include "ctl/BatchCommand.h"
#include "ctl/CalibrateCommand.h"
#include "ctl/ChamberCommand.h"
#include "ctl/Console.h"
#include "ctl/DetectCommand.h"
#include "ctl/DumpCommand.h"
#include "ctl/HistoryCommand.h"
#include "ctl/Invocation.h"
#include "ctl/LineOptions.h"
#include "ctl/LogCommand.h"
#include "ctl/MonitorCommand.h"
#include "ctl/PortsCommand.h"
#include "ctl/RawCommand.h"
#include "ctl/ReadCommand.h"
#include "ctl/ScanCommand.h"
#include "ctl/WriteCommand.h"

#include <QCoreApplication>

#include <functional>
#include <vector>

namespace {

struct CommandRow {
    const char* name;
    const char* synopsis;
    const char* summary;
    bool lineOptions;
    std::function<QList<QCommandLineOption>()> options;
    std::function<ExitCode(const Invocation&)> run;
};

template <typename Command> ExitCode runCommand(const Invocation& invocation)
{
    return Command(invocation).run();
}

const std::vector<CommandRow>& commands()
{
    static const std::vector<CommandRow> rows = {
        {"ports", "ports", "every serial port: COM number, device, adapter, access", false,
         PortsCommand::options, runCommand<PortsCommand>},
        {"read", "read [PARAM...]", "read parameters (all when none is named)", true, ReadCommand::options,
         runCommand<ReadCommand>},
        {"write", "write PARAM=VALUE...", "check every value, write, read back", true, WriteCommand::options,
         runCommand<WriteCommand>},
        {"dump", "dump", "every writable parameter as a JSON profile on stdout", true, DumpCommand::options,
         runCommand<DumpCommand>},
        {"apply", "apply FILE", "write a profile made by dump, with read-back", true, ApplyCommand::options,
         runCommand<ApplyCommand>},
        {"batch", "batch FILE --db DB", "configure and check modules one by one, each recorded", true,
         BatchCommand::options, runCommand<BatchCommand>},
        {"detect", "detect", "find port, rate and station of every module attached", true,
         DetectCommand::options, runCommand<DetectCommand>},
        {"scan", "scan", "which stations 1..247 answer on a line, with IDs", true, ScanCommand::options,
         runCommand<ScanCommand>},
        {"monitor", "monitor [PARAM...]", "poll readings, a row per poll, until Ctrl-C or --count", true,
         MonitorCommand::options, runCommand<MonitorCommand>},
        {"chamber", "chamber", "many stations polled in turn, judged per module", true,
         ChamberCommand::options, runCommand<ChamberCommand>},
        {"raw", "raw \"HEX BYTES\"", "send a frame (CRC appended), print the reply", true,
         RawCommand::options, runCommand<RawCommand>},
        {"calibrate", "calibrate ACTION", "capture, apply, show, clear: two-point calibration", true,
         CalibrateCommand::options, runCommand<CalibrateCommand>},
        {"history", "history ID", "a module's timeline; history import, history export --csv", false,
         HistoryCommand::options, runCommand<HistoryCommand>},
        {"log", "log show FILE", "a traffic log (--log FILE) as a table, filtered", false,
         LogCommand::options, runCommand<LogCommand>},
    };
    return rows;
}

const CommandRow* findRow(const QString& name)
{
    for (const CommandRow& row : commands()) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

// Options that take a value in the next word, over every command. --csv is left out: it is a flag
// for read and a file for monitor, and a file name is never taken for a command below. Gathered once:
// kt70ctl looks for its command twice (main chooses the application by it).
QStringList gatherValueOptionNames()
{
    QStringList names;
    QList<QCommandLineOption> all = LineOptions::options();
    for (const CommandRow& row : commands())
        all << row.options();
    for (const QCommandLineOption& option : all) {
        if (option.valueName().isEmpty())
            continue;
        for (const QString& name : option.names()) {
            if (name != QLatin1String("csv"))
                names << name;
        }
    }
    return names;
}

const QStringList& valueOptionNames()
{
    static const QStringList names = gatherValueOptionNames();
    return names;
}

QString generalHelp()
{
    QString text = QStringLiteral("Usage: kt70ctl COMMAND [options] [arguments]\n"
                                  "Configure and test a KT70 temperature transmitter over Modbus RTU.\n\n"
                                  "Commands:\n");
    for (const CommandRow& row : commands())
        text +=
            QStringLiteral("  %1%2\n").arg(QLatin1String(row.synopsis), -24).arg(QLatin1String(row.summary));
    text += QStringLiteral("\nLine options (before or after the command):\n");
    for (const QCommandLineOption& option : LineOptions::options()) {
        const QString name = QStringLiteral("--%1%2").arg(
            option.names().first(),
            option.valueName().isEmpty() ? QString() : QStringLiteral(" <%1>").arg(option.valueName()));
        text += QStringLiteral("  %1%2\n").arg(name, -24).arg(option.description());
    }
    text += QStringLiteral("\n'kt70ctl COMMAND --help' shows a command's own options.\n\n");
    return text + exitCodeHelp();
}

void buildParser(QCommandLineParser& parser, const CommandRow& row)
{
    parser.setApplicationDescription(
        QStringLiteral("kt70ctl %1: %2.").arg(QLatin1String(row.synopsis), QLatin1String(row.summary)));
    parser.addHelpOption();
    parser.addVersionOption();
    if (row.lineOptions)
        parser.addOptions(LineOptions::options());
    parser.addOptions(row.options());
    parser.addPositionalArgument(QLatin1String(row.name), QLatin1String(row.summary),
                                 QLatin1String(row.synopsis));
}

// Help and version when no command is named: `kt70ctl --help`, `kt70ctl --version`, `kt70ctl`.
ExitCode runWithoutCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions(LineOptions::options());
    if (!parser.parse(arguments)) {
        Console::message(parser.errorText());
        return ExitCode::UsageOrBadValue;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        Console::line(QStringLiteral("kt70ctl %1").arg(QCoreApplication::applicationVersion()));
        return ExitCode::Success;
    }
    Console::out(generalHelp());
    if (parser.isSet(QStringLiteral("help")))
        return ExitCode::Success;
    if (!parser.positionalArguments().isEmpty())
        Console::message(QStringLiteral("unknown command \"%1\"").arg(parser.positionalArguments().first()));
    else
        Console::message(QStringLiteral("no command given"));
    return ExitCode::UsageOrBadValue;
}

} // namespace

namespace CommandLine {

int findCommand(const QStringList& arguments)
{
    const QStringList& takesValue = valueOptionNames();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        if (word == QLatin1String("--"))
            return -1;
        if (word.startsWith(QLatin1Char('-'))) {
            const QString name = word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1);
            if (!name.contains(QLatin1Char('=')) && takesValue.contains(name))
                ++i;
            continue;
        }
        if (findRow(word))
            return i;
    }
    return -1;
}

ExitCode run(const QStringList& arguments)
{
    const int at = findCommand(arguments);
    if (at < 0)
        return runWithoutCommand(arguments);
    const CommandRow& row = *findRow(arguments.at(at));
    QStringList rest = arguments;
    rest.removeAt(at);

    QCommandLineParser parser;
    buildParser(parser, row);
    if (!parser.parse(rest)) {
        Console::message(parser.errorText() +
                         QStringLiteral(" (kt70ctl %1 --help)").arg(QLatin1String(row.name)));
        return ExitCode::UsageOrBadValue;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        Console::out(parser.helpText() + QLatin1Char('\n') + exitCodeHelp());
        return ExitCode::Success;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        Console::line(QStringLiteral("kt70ctl %1").arg(QCoreApplication::applicationVersion()));
        return ExitCode::Success;
    }
    Invocation invocation{QLatin1String(row.name), parser.positionalArguments(), &parser};
    return row.run(invocation);
}

} // namespace CommandLine
