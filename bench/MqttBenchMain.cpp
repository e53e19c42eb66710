// kt70_mqttbench: many publishers to one local broker (see README.md, "MQTT").
#include "bench/MqttBenchPublisher.h"
#include "bench/MqttBenchRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Parses one command line for both roles and hands the chosen one its options; the bench's own
// result becomes the exit code, and 2 also stands for no known command.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Publishers of synthetic readings to a local mosquitto."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("run, or publisher (one of the run's)"));
    // Four strings give an option a value name and a default; "port", "bench" and "module" have no
    // default, and "monitors" has no value name, so it takes no value and is read with isSet().
    const QList<QCommandLineOption> options{
        {"publishers", "run: publisher processes (default 50).", "n", "50"},
        {"rate", "readings per second per publisher (default 10).", "n", "10"},
        {"seconds", "run: steady period; publisher: publishing period (default 60).", "s", "60"},
        {"outage", "run: seconds the broker is stopped (default 10).", "s", "10"},
        {"recover", "run: seconds of publishing after the restart (default 10).", "s", "10"},
        {"queue", "queue of the first half of the publishers (default 10000).", "n", "10000"},
        {"small-queue", "run: queue of the second half (default 50).", "n", "50"},
        {"port", "publisher: broker port on 127.0.0.1.", "port"},
        {"bench", "publisher: bench name.", "name"},
        {"module", "publisher: module ID.", "id"},
        {"monitors", "run: kt70ctl monitors of kt70sim processes instead of synthetic publishers."},
    };
    parser.addOptions(options);
    // process() ends the program itself on --help or on an unknown option, so the code below sees
    // a parsed command line.
    parser.process(app);
    // Text that is not a number comes back as 0, and so does "port" when it is not given.
    auto number = [&](const char* name) { return parser.value(QString::fromLatin1(name)).toInt(); };

    // value(0) gives an empty string when there is no positional argument, which falls through
    // both cases to the help text.
    const QString command = parser.positionalArguments().value(0);
    if (command == "publisher") {
        // drainSeconds has no option here and keeps its default of 20.
        MqttBenchPublisherOptions p;
        p.port = quint16(number("port"));
        p.bench = parser.value("bench");
        p.module = parser.value("module");
        p.rate = number("rate");
        p.seconds = number("seconds");
        p.queue = number("queue");
        return runMqttBenchPublisher(p);
    }
    if (command == "run") {
        MqttBenchRunOptions r;
        r.publishers = number("publishers");
        r.rate = number("rate");
        r.steadySeconds = number("seconds");
        r.outageSeconds = number("outage");
        r.recoverSeconds = number("recover");
        r.queue = number("queue");
        r.smallQueue = number("small-queue");
        r.monitors = parser.isSet("monitors");
        return runMqttBench(r);
    }
    QTextStream(stderr) << parser.helpText();
    return 2;
}
