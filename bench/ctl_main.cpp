// kt70_ctlbench: hand-run benchmarks of kt70ctl against the simulated module (see README.md).
#include "bench/CtlBenchmarks.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QTextStream>

#include <functional>

// The chosen benchmark's return value becomes the exit status; 2 means the command line was wrong
// and nothing was run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Names map straight to functions of one signature. The help text below lists the same names
    // in a separate string, so a new command has to go into both.
    const QHash<QString, std::function<int(const CtlBenchOptions&)>> commands = {
        {QStringLiteral("read"), runCtlRead},           {QStringLiteral("monitor"), runCtlMonitor},
        {QStringLiteral("detect"), runCtlDetect},       {QStringLiteral("net-read"), runNetRead},
        {QStringLiteral("net-monitor"), runNetMonitor},
    };
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Benchmarks of kt70ctl against kt70sim."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("read, monitor, detect, net-read or net-monitor"));
    // The default of 0 is handed to the benchmark as it is, because the help gives a different
    // default for each command.
    parser.addOption({QStringLiteral("count"),
                      QStringLiteral("read: runs of each program (default 30); monitor: polls (default 300); "
                                     "detect: runs of each case (default 5)."),
                      "n", "0"});
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    // The size is tested first, since front() on an empty list is invalid.
    if (positional.size() != 1 || !commands.contains(positional.front())) {
        QTextStream(stderr) << parser.helpText();
        return 2;
    }
    CtlBenchOptions options;
    // toInt() yields 0 for text that is no number, so "--count abc" acts like leaving the option
    // out.
    options.count = parser.value(QStringLiteral("count")).toInt();
    return commands.value(positional.front())(options);
}
