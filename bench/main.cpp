// kt70_bench: hand-run benchmarks of the tool against the simulated module (see README.md).
#include "bench/Benchmarks.h"
#include "bench/TrendBench.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHash>
#include <QTextStream>

#include <functional>

int main(int argc, char** argv)
{
    // Has to run before QApplication is constructed, which is when Qt picks its platform plugin. A
    // value already in the environment wins, so a run can still be put on a real display; an empty
    // one counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // One table serves lookup and dispatch, and the positional argument's help text repeats its
    // keys by hand.
    const QHash<QString, std::function<int(const BenchOptions&)>> commands = {
        {QStringLiteral("latency"), runLatency},      {QStringLiteral("idle"), runIdle},
        {QStringLiteral("unplug"), runUnplug},        {QStringLiteral("flood"), runFlood},
        {QStringLiteral("sweep"), runSweep},          {QStringLiteral("trend-live"), runTrendLive},
        {QStringLiteral("trend-hour"), runTrendHour}, {QStringLiteral("trend-day"), runTrendDay},
    };

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Benchmarks of the tool against kt70sim."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("latency, idle, unplug, flood, sweep, trend-live, trend-hour or trend-day"));
    parser.addOption(
        {QStringLiteral("count"), QStringLiteral("latency: timed reads (default 50)."), "n", "50"});
    // Unlike count, whose default of 50 is filled in by the parser, this passes 0 when absent, as
    // each command has its own default period.
    parser.addOption(
        {QStringLiteral("seconds"),
         QStringLiteral("idle, unplug, flood, trend-live: measured period (default 60, 30, 60, 60); "
                        "trend-hour, trend-day: simulated length (default 3600, 86400)."),
         "s", "0"});
    parser.addOption({QStringLiteral("delay-ms"),
                      QStringLiteral("latency: simulator reply delay (default 0)."), "ms", "0"});
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    // Exactly one command is accepted; the size test also guards front() against an empty list.
    if (positional.size() != 1 || !commands.contains(positional.front())) {
        QTextStream(stderr) << parser.helpText();
        return 2;
    }
    BenchOptions options;
    // Text that is no number becomes 0 here, not the default of 50, which applies only when the
    // option is absent.
    options.count = parser.value(QStringLiteral("count")).toInt();
    options.seconds = parser.value(QStringLiteral("seconds")).toInt();
    options.delayMs = parser.value(QStringLiteral("delay-ms")).toInt();
    return commands.value(positional.front())(options);
}
