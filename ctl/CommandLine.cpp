/*
 * Finds the command word among the arguments, parses the rest with a parser built for that command
 * and hands the result to the command's class. One static table drives all of it: the rows supply
 * the parser's options, both kinds of help and the list of options that take a value. findCommand
 * works before any parser exists, so it has to know by itself which words are option values. Help
 * and version are answered before a command object is made. The Invocation points to a parser
 * local to run(), so it is good only during that call.
 */
#include "ctl/CommandLine.h"

#include "ctl/ApplyCommand.h"
#include "ctl/BatchCommand.h"
#include "ctl/CalibrateCommand.h"
#include "ctl/ChamberCommand.h"
#include "ctl/Console.h"
#include "ctl/DetectCommand.h"
#include "ctl/DumpCommand.h"
#include "ctl/HelpLine.h"
#include "ctl/HistoryCommand.h"
#include "ctl/Invocation.h"
#include "ctl/LineOptions.h"
#include "ctl/LogCommand.h"
#include "ctl/MonitorCommand.h"
#include "ctl/MonitorRecord.h"
#include "ctl/PortsCommand.h"
#include "ctl/RawCommand.h"
#include "ctl/ReadCommand.h"
#include "ctl/ScanCommand.h"
#include "ctl/WriteCommand.h"
#include "device/RegisterMap.h"

#include <QCoreApplication>

#include <array>
#include <functional>
#include <vector>

namespace {

// Which parameter names a command takes, listed in its help (and read from there by the shell's
// completion).
enum class Names { None, Readable, Writable, Polled };

// The texts are plain pointers to string literals, so a row owns none of them. Options and run are
// functions to call when needed: building the table creates neither an option nor a command.
struct CommandRow {
    const char* name;
    const char* synopsis;
    const char* summary;
    // When false, the line options are not added to the command's parser, and giving one ends as
    // an unknown option. findCommand still skips their values, whatever the command.
    bool lineOptions;
    std::function<QList<QCommandLineOption>()> options;
    std::function<ExitCode(const Invocation&)> run;
    Names names;
    std::array<const char*, 2> examples; // the last lines of the command's help
};

// Gives the command classes one common function signature for the table. The command lives for
// this one call, so it may keep a reference to the invocation.
template <typename Command> ExitCode runCommand(const Invocation& invocation)
{
    return Command(invocation).run();
}

const std::vector<CommandRow>& commands()
{
    // Built on first use and const from then on, so the row pointers handed out by findRow stay
    // valid until the program ends. The order of the rows is the order in the general help.
    static const std::vector<CommandRow> rows = {
        {"ports",
         "ports",
         "every serial port: COM number, device, adapter, access",
         false,
         PortsCommand::options,
         runCommand<PortsCommand>,
         Names::None,
         {"kt70ctl ports", "kt70ctl ports --json"}},
        {"read",
         "read [PARAM...]",
         "read parameters (all when none is named)",
         true,
         ReadCommand::options,
         runCommand<ReadCommand>,
         Names::Readable,
         {"kt70ctl read", "kt70ctl read ch1 ch2 --port COM3 --baud 19200"}},
        {"write",
         "write PARAM=VALUE...",
         "check every value, write, read back",
         true,
         WriteCommand::options,
         runCommand<WriteCommand>,
         Names::Writable,
         {"kt70ctl write offset1=-0.5 offset2=0.3", "kt70ctl write b1=3950 --address 2"}},
        {"dump",
         "dump",
         "every writable parameter as a JSON profile on stdout",
         true,
         DumpCommand::options,
         runCommand<DumpCommand>,
         Names::None,
         {"kt70ctl dump > profile.json", "kt70ctl dump --port COM3 --address 2 > unit2.json"}},
        {"apply",
         "apply FILE",
         "write a profile made by dump, with read-back",
         true,
         ApplyCommand::options,
         runCommand<ApplyCommand>,
         Names::None,
         {"kt70ctl apply profile.json", "kt70ctl apply profile.json --port COM3 --log apply.log"}},
        {"batch",
         "batch FILE --db DB",
         "configure and check modules one by one, each recorded",
         true,
         BatchCommand::options,
         runCommand<BatchCommand>,
         Names::None,
         {"kt70ctl batch profile.json --db units.sqlite",
          "kt70ctl batch profile.json --db units.sqlite --once --operator li"}},
        {"detect",
         "detect",
         "find port, rate and station of every module attached",
         true,
         DetectCommand::options,
         runCommand<DetectCommand>,
         Names::None,
         {"kt70ctl detect", "kt70ctl detect --ports COM1,COM3-COM5 --json"}},
        {"scan",
         "scan",
         "which stations 1..247 answer on a line, with IDs",
         true,
         ScanCommand::options,
         runCommand<ScanCommand>,
         Names::None,
         {"kt70ctl scan", "kt70ctl scan --stations 1-32 --json"}},
        {"monitor",
         "monitor [PARAM...]",
         "poll readings, a row per poll, until Ctrl-C or --count",
         true,
         MonitorCommand::options,
         runCommand<MonitorCommand>,
         Names::Polled,
         {"kt70ctl monitor --interval 1s --count 10",
          "kt70ctl monitor ch1 ch1-fine --interval 200ms --csv bath.csv"}},
        {"chamber",
         "chamber",
         "many stations polled in turn, judged per module",
         true,
         ChamberCommand::options,
         runCommand<ChamberCommand>,
         Names::None,
         {"kt70ctl chamber --stations 1-8 --reference 25 --duration 30min",
          "kt70ctl chamber --scan --reference-station 1 --csv chamber.csv"}},
        {"raw",
         "raw \"HEX BYTES\"",
         "send a frame (CRC appended), print the reply",
         true,
         RawCommand::options,
         runCommand<RawCommand>,
         Names::None,
         {"kt70ctl raw \"01 03 00 28 00 02\"", "kt70ctl raw \"01 06 01 F4 00 05\" --log raw.log"}},
        {"calibrate",
         "calibrate ACTION",
         "capture, apply, show, clear: two-point calibration",
         true,
         CalibrateCommand::options,
         runCommand<CalibrateCommand>,
         Names::None,
         {"kt70ctl calibrate capture --ref 0.0",
          "kt70ctl calibrate apply --channel 2 --certificate cert.pdf"}},
        {"log",
         "log show FILE",
         "a traffic log (--log FILE) as a table, filtered",
         false,
         LogCommand::options,
         runCommand<LogCommand>,
         Names::None,
         {"kt70ctl log show bench.log", "kt70ctl log show bench.log --outcome no-reply,exception"}},
        {"history",
         "history ID",
         "a module's timeline; history import, export --csv",
         false,
         HistoryCommand::options,
         runCommand<HistoryCommand>,
         Names::None,
         {"kt70ctl history 0x1001", "kt70ctl history --since 2026-12-01 --kind calibrated --verdict FAIL"}},
    };
    return rows;
}

// The match is exact and case-sensitive: "read" is found, "Read" and "rea" give nullptr.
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
    // The options of all commands are put together because the command is not known yet when the
    // arguments are searched for it.
    QList<QCommandLineOption> all = LineOptions::options();
    for (const CommandRow& row : commands())
        all << row.options();
    for (const QCommandLineOption& option : all) {
        // In Qt an option without a value name is a flag, so the word after it may well be the
        // command.
        if (option.valueName().isEmpty())
            continue;
        for (const QString& name : option.names()) {
            // The names go in without dashes, short aliases included, as findCommand strips the
            // dashes before it looks. Any other name that is a flag for one command and takes a
            // value for another would need the same exception, or the word after the flag would be
            // skipped.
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
            helpLine(QStringLiteral("  %1").arg(QLatin1String(row.synopsis)), 26, QLatin1String(row.summary));
    text += QStringLiteral("\nLine options (before or after the command):\n");
    for (const QCommandLineOption& option : LineOptions::options()) {
        // Just the first name of an option is listed. One named x with the value name y appears as
        // "--x <y>", a flag as "--x".
        const QString name = QStringLiteral("--%1%2").arg(
            option.names().first(),
            option.valueName().isEmpty() ? QString() : QStringLiteral(" <%1>").arg(option.valueName()));
        text += helpLine(QStringLiteral("  ") + name, 26, option.description());
    }
    text += QStringLiteral("\n'kt70ctl COMMAND --help' shows a command's own options.\n\n");
    return text + exitCodeHelp();
}

// Decides which parameters a command's help lists. For Polled it asks MonitorRecord instead of a
// field of ParamInfo, so the list follows the columns defined there.
bool takesName(Names names, const ParamInfo& info)
{
    switch (names) {
    case Names::None:
        return false;
    case Names::Readable:
        return true;
    case Names::Writable:
        return info.writable;
    case Names::Polled:
        return MonitorRecord::isColumn(QLatin1String(info.name));
    }
    return false;
}

// "Parameters:" and the names, wrapped at 80 columns like the option list above them.
QString namesHelp(Names names)
{
    QStringList lines;
    // One space here and one at the front of each word make the two-space indent.
    QString line = QStringLiteral(" ");
    for (const ParamInfo& info : allParams()) {
        if (!takesName(names, info))
            continue;
        const QString word = QStringLiteral(" %1,").arg(QLatin1String(info.name));
        // The word's size counts its leading space and its comma: " ch1," is 5. On a line of 74 it
        // makes 79 and still fits; on a line of 75 it starts a new one.
        if (line.size() + word.size() > 79) {
            lines << line;
            line = QStringLiteral(" ");
        }
        line += word;
    }
    // Nothing but the initial space means that no parameter was taken, so the heading is dropped
    // as well. This is the case for every command with Names::None.
    if (line.size() <= 1)
        return {};
    // Removes the comma after the last name. Lines wrapped earlier keep theirs, since the list
    // goes on below them.
    line.chop(1);
    lines << line;
    return QStringLiteral("Parameters:\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
}

QString commandHelp(const QCommandLineParser& parser, const CommandRow& row)
{
    // namesHelp brings its own blank line at the end, so a command without parameter names leaves
    // no gap before the exit codes.
    QString text = parser.helpText() + QLatin1Char('\n') + namesHelp(row.names) + exitCodeHelp();
    text += QStringLiteral("\nExamples:\n");
    for (const char* example : row.examples)
        text += QStringLiteral("  %1\n").arg(QLatin1String(example));
    return text;
}

void buildParser(QCommandLineParser& parser, const CommandRow& row)
{
    parser.setApplicationDescription(
        QStringLiteral("kt70ctl %1: %2.").arg(QLatin1String(row.synopsis), QLatin1String(row.summary)));
    parser.addHelpOption();
    parser.addVersionOption();
    // A command's own options must not reuse a line option's name: QCommandLineParser refuses an
    // option whose name it already has.
    if (row.lineOptions)
        parser.addOptions(LineOptions::options());
    parser.addOptions(row.options());
    // This serves the usage text alone. QCommandLineParser does not check positional arguments
    // against it, so their number and form are left to the command.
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
    // The parser knows the line options but no command's, so a command option given without its
    // command stops here as unknown.
    if (!parser.parse(arguments)) {
        Console::message(parser.errorText());
        return ExitCode::UsageOrBadValue;
    }
    // Version wins when both flags are given. With a command named it is the other way round, as
    // run() looks at help first.
    if (parser.isSet(QStringLiteral("version"))) {
        Console::line(QStringLiteral("kt70ctl %1").arg(QCoreApplication::applicationVersion()));
        return ExitCode::Success;
    }
    // The general help is printed in each case that gets this far. What differs is the exit code:
    // success when it was asked for, a usage error when the command was missing or unknown.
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

// Returns the command's index in the arguments, or -1. In "kt70ctl --port read scan" the word
// "read" is the port's value and is skipped, so the result is 3. The search starts at 1 because
// the first argument is the program.
int findCommand(const QStringList& arguments)
{
    const QStringList& takesValue = valueOptionNames();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        // After a bare "--" there are only positional words, so the search for a command ends.
        if (word == QLatin1String("--"))
            return -1;
        if (word.startsWith(QLatin1Char('-'))) {
            const QString name = word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1);
            // "--port=COM3" carries its value in the same word, so the next word is looked at as
            // usual. With "--port COM3" the index moves past the value; if the value is absent at
            // the end, the loop simply ends.
            if (!name.contains(QLatin1Char('=')) && takesValue.contains(name))
                ++i;
            continue;
        }
        // A word that is no command is passed over, not refused. In "kt70ctl foo read" the command
        // is "read", and "foo" reaches it as a positional argument.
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
    // The dereference needs no test: findCommand returns an index only for a word that findRow
    // knows.
    const CommandRow& row = *findRow(arguments.at(at));
    QStringList rest = arguments;
    // Only this one occurrence goes, so the positional arguments are the command's own: "read ch1
    // ch2" leaves ch1 and ch2. The program name stays in front, where parse() expects it.
    rest.removeAt(at);

    QCommandLineParser parser;
    buildParser(parser, row);
    // parse() is used rather than process(), which would print and exit on its own. That keeps the
    // exit codes in this program's hands, and it is why help and version are tested for below.
    if (!parser.parse(rest)) {
        Console::message(parser.errorText() +
                         QStringLiteral(" (kt70ctl %1 --help)").arg(QLatin1String(row.name)));
        return ExitCode::UsageOrBadValue;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        Console::out(commandHelp(parser, row));
        return ExitCode::Success;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        Console::line(QStringLiteral("kt70ctl %1").arg(QCoreApplication::applicationVersion()));
        return ExitCode::Success;
    }
    // Holds a pointer to the parser, not a copy, so the command must be done with it when run
    // returns.
    Invocation invocation{QLatin1String(row.name), parser.positionalArguments(), &parser};
    return row.run(invocation);
}

} // namespace CommandLine
