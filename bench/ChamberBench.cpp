// kt70_chamberbench: the chamber run on one line carrying sixteen simulated stations (see README.md).
//   kt70_chamberbench live [--seconds 10]   against kt70sim at 115200 and 9600: polls a second back to
//                                           back and at the shortest interval, against the wire-limited
//                                           rate, and against a libmodbus loop over the same stations;
//                                           the cycle time with station 9 silent
//   kt70_chamberbench day                   a simulated 24 h at 16 stations and 5 s on the virtual clock:
//                                           resident memory every few hours
#include "base/QtClock.h"
#include "bench/BusLine.h"
#include "bench/EventLoop.h"
#include "bench/ProcessUsage.h"
#include "chamber/ChamberRun.h"
#include "chamber/LineCapacity.h"
#include "device/RegisterMap.h"
#include "device/SerialLine.h"
#include "device/TransactionEngine.h"
#include "sim/ModbusResponder.h"
#include "sim/ModuleRegisters.h"
#include "tests/support/SimProcess.h"
#include "tests/support/VirtualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <map>

namespace {

using namespace std::chrono_literals;

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QVector<int> sixteen()
{
    QVector<int> s;
    for (int i = 1; i <= 16; ++i)
        s << i;
    return s;
}

// What one measure() call found. All zeros when the line did not open, which runLive() then
// reports as a missed target because a ratio of 0 does not count.
struct LiveFigures {
    double pollsPerSecond = 0;
    double medianCycleMs = 0;
    double maxCycleMs = 0;
    double turnaroundMs = 0;       // the largest the first cycle showed
    qint64 measuredShortestMs = 0; // the shortest interval for 16 with it
};

// Polls for seconds at interval; cycle times from the third cycle on (the first finds a silent one).
LiveFigures measure(SimProcess& sim, int baud, std::chrono::milliseconds interval, int seconds)
{
    QtClock clock;
    SerialLine line;
    PortSettings settings;
    settings.port = sim.devicePath();
    settings.baud = baud;
    if (!line.open(settings).ok())
        return {};
    // The engine and the run hold on to objects declared above them, so the order of declaration
    // matters: the run is destroyed first, then the engine, then the line and the clock.
    TransactionEngine engine(line, clock);
    ChamberSetup setup;
    setup.line = settings;
    setup.stations = sixteen();
    setup.interval = interval;
    setup.findSteps = false;
    setup.duration = std::chrono::seconds(seconds);
    ChamberRun run(engine, clock, setup);
    std::vector<double> cycles;
    int polls = 0;
    LiveFigures f;
    QObject::connect(&run, &ChamberRun::row, [&](const PollRow&) { ++polls; });
    // The handler dereferences measuredTurnaround(), so it relies on the value being there when
    // the signal comes. The division by 1000 brings it to the milliseconds of the field.
    QObject::connect(&run, &ChamberRun::turnaroundMeasured, [&] {
        f.turnaroundMs = double(run.measuredTurnaround()->count()) / 1000.0;
        f.measuredShortestMs = run.shortestInterval(16).count();
    });
    // With fewer than three finished cycles the list stays empty, and both cycle figures are then
    // 0.
    QObject::connect(&run, &ChamberRun::cycleDone, [&] {
        if (run.cycles() > 2)
            cycles.push_back(double(run.lastCycleTime().count()));
    });
    QElapsedTimer timer;
    timer.start();
    run.start();
    // The run finishes by itself after setup.duration; the 30 s on top only bound the wait if it
    // does not. The figures below are made from whatever arrived by then.
    runUntil([&] { return run.phase() == ChamberRun::Phase::Finished; }, (seconds + 30) * 1000);
    // Each emitted row counts, those of the first cycles included, over the real time elapsed
    // rather than the nominal duration: 1600 rows in 10.0 s give 160 polls/s.
    f.pollsPerSecond = double(polls) / (double(timer.elapsed()) / 1000.0);
    std::sort(cycles.begin(), cycles.end());
    // With an even number of cycles this takes the upper of the two middle values: of four sorted
    // times, the one at index 2.
    f.medianCycleMs = cycles.empty() ? 0 : cycles[cycles.size() / 2];
    f.maxCycleMs = cycles.empty() ? 0 : cycles.back();
    return f;
}

// A medianCycleMs of 0 means that there is no figure to compare with; output then says why.
struct LoopFigures {
    QString output; // the loop's own line, or why it did not run
    double medianCycleMs = 0;
};

// libmodbus reading ch1 and ch2 of stations 1-16 in turn, back to back, on the simulator's line.
LoopFigures measureLibmodbus(SimProcess& sim, int baud, int seconds)
{
#ifndef KT70_MODBUSRTULOOP
    Q_UNUSED(sim);
    Q_UNUSED(baud);
    Q_UNUSED(seconds);
    return {QStringLiteral("not built (libmodbus-dev)"), 0};
#else
    QProcess p;
    // The arguments are the device, the baud rate, the first register and the number of registers,
    // the first and last station, and the seconds to run. They must describe the same work as
    // measure() does, or the ratio in runLive() compares unlike things.
    p.start(QStringLiteral(KT70_MODBUSRTULOOP),
            {sim.devicePath(), QString::number(baud), QString::number(info(Param::Ch1).reg),
             QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("16"), QString::number(seconds)});
    // The loop gets the same 30 s of grace as the chamber run. After kill() the second wait lets
    // the child end before the QProcess is destroyed.
    if (!p.waitForFinished((seconds + 30) * 1000)) {
        p.kill();
        p.waitForFinished();
        return {QStringLiteral("did not end"), 0};
    }
    LoopFigures f;
    // The error stream is joined on, so that a failed loop's message reaches the report in place
    // of its figures.
    f.output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("cycle ([0-9.]+) ms median")).match(f.output);
    // Both a clean exit and the expected wording are needed. "cycle 412.5 ms median" gives 412.5;
    // a change of that wording in the loop program leaves the figure at 0.
    if (p.exitCode() == 0 && m.hasMatch())
        f.medianCycleMs = m.captured(1).toDouble();
    return f;
#endif
}

// Runs the same series at each baud rate, with a fresh simulator for each. The measurements follow
// one another because they share one serial device. The return value tells only whether the
// simulators started: a missed target shows in the text alone.
int runLive(int seconds)
{
    for (const int baud : {115200, 9600}) {
        SimProcess sim;
        if (!sim.start({"--stations", "1-16", "--baud", QString::number(baud), "--no-drift"})) {
            out() << "kt70sim: " << sim.errorString() << Qt::endl;
            return 1;
        }
        // No port is set, since these settings serve only to compute times; measure() fills in the
        // simulator's device itself.
        PortSettings s;
        s.baud = baud;
        const LineCapacity capacity{s, {Param::Ch1, Param::Ch2}};
        ChamberSetup forInterval;
        forInterval.line = s;
        const auto shortest = ChamberRun::shortestInterval(forInterval, 16);
        // The engine's wait for one read of ch1 and ch2: both frames, the frame gap, the turnaround.
        const auto gap = std::max<std::chrono::microseconds>(20ms, 35 * s.wireTime(1) / 10);
        // At 10 bits a character and 9600 bit/s the 17 bytes take 17.7 ms. The 3.5-character gap
        // of 3.6 ms is raised to 20 ms, so 37.7 ms round up to 38 before the turnaround is added.
        // At 115200 the same sum is 21.5 ms, rounded to 22.
        const auto silentTimeout =
            std::chrono::ceil<std::chrono::milliseconds>(s.wireTime(8) + s.wireTime(9) + gap) +
            forInterval.turnaround;
        // An interval of 1 ms cannot be kept: the bytes for 16 stations alone take over 23 ms at
        // 115200. Each cycle is therefore due as soon as the one before it ends.
        const LiveFigures backToBack = measure(sim, baud, 1ms, seconds);
        const LoopFigures libmodbus = measureLibmodbus(sim, baud, seconds);
        const LiveFigures atShortest = measure(sim, baud, shortest, seconds);
        // This comes after the other measurements because nothing here unmutes the station; the
        // next baud rate starts a new simulator.
        sim.command(QStringLiteral("station 9 mute"));
        const LiveFigures silent = measure(sim, baud, 1ms, seconds);
        // Each arg() fills every occurrence of the lowest marker left, so one argument serves both
        // uses of %4. A new figure needs its marker and its arg() at the same position. The 1e6
        // turns the microseconds per station into polls a second: 20000 gives 50.
        out() << QStringLiteral(
                     "%1 bit/s: wire-limited %2 polls/s, the line's figure (10 ms turnaround) %3 polls/s "
                     "(shortest interval %4 ms for 16)\n"
                     "  back to back: %5 polls/s, cycle %6 ms; at %4 ms: %7 polls/s, cycle %8 ms\n"
                     "  station 9 silent, back to back: cycle %9 ms median, %10 ms longest (%11 polls/s); "
                     "one try times out after %12 ms\n"
                     "  first cycle: turnaround up to %13 ms, shortest interval for 16 with it %14 ms\n")
                     .arg(baud)
                     .arg(capacity.wireLimitedRate(), 0, 'f', 1)
                     .arg(1e6 / double(capacity.perStation().count()), 0, 'f', 1)
                     .arg(shortest.count())
                     .arg(backToBack.pollsPerSecond, 0, 'f', 1)
                     .arg(backToBack.medianCycleMs, 0, 'f', 0)
                     .arg(atShortest.pollsPerSecond, 0, 'f', 1)
                     .arg(atShortest.medianCycleMs, 0, 'f', 0)
                     .arg(silent.medianCycleMs, 0, 'f', 0)
                     .arg(silent.maxCycleMs, 0, 'f', 0)
                     .arg(silent.pollsPerSecond, 0, 'f', 1)
                     .arg(silentTimeout.count())
                     .arg(backToBack.turnaroundMs, 0, 'f', 1)
                     .arg(backToBack.measuredShortestMs)
              << Qt::flush;
        // A ratio of 0 stands for "no libmodbus figure", and the verdict asks for more than 0 so
        // that a loop that did not run cannot pass. 105 ms against 100 ms gives 1.05, which meets
        // the target.
        const double ratio =
            libmodbus.medianCycleMs > 0 ? backToBack.medianCycleMs / libmodbus.medianCycleMs : 0;
        out() << QStringLiteral(
                     "  libmodbus over the same 16 stations, back to back: %1\n"
                     "  cycle back to back, chamber / libmodbus: %2 / %3 ms = %4 (target <= 1.1: %5)\n")
                     .arg(libmodbus.output)
                     .arg(backToBack.medianCycleMs, 0, 'f', 1)
                     .arg(libmodbus.medianCycleMs, 0, 'f', 1)
                     .arg(ratio, 0, 'f', 3)
                     .arg(ratio > 0 && ratio <= 1.1 ? QStringLiteral("met") : QStringLiteral("MISSED"))
              << Qt::flush;
    }
    return 0;
}

// Simulates the day without an event loop: clock.advance() alone drives the poll timers and the
// replies of BusLine. Memory that keeps growing from one printed line to the next would show as a
// rising RSS.
int runDay()
{
    VirtualClock clock;
    // Declared before the line, whose callback refers to these maps and to the clock, so that they
    // outlive it.
    std::map<int, std::unique_ptr<ModuleRegisters>> modules;
    std::map<int, std::unique_ptr<ModbusResponder>> responders;
    for (const int st : sixteen()) {
        ModuleSetup m;
        m.station = quint16(st);
        m.noise = {0.02, 0.02};
        m.drift = false;
        modules[st] = std::make_unique<ModuleRegisters>(m);
        responders[st] = std::make_unique<ModbusResponder>(*modules[st]);
    }
    // Called by BusLine::write() for each request; the first byte is the station address of the
    // Modbus RTU frame. The count() test comes first because operator[] would insert a null
    // pointer for an unknown station. An empty reply starts no timer, so for station 9 the engine
    // has to time out.
    BusLine line(clock, [&](const QByteArray& request) {
        const int st = quint8(request.at(0));
        if (!modules.count(st) || st == 9) // station 9 silent all day
            return QByteArray();
        // The chamber steps every hour: 25, 40, 55 °C.
        const double t = 25.0 + 15.0 * double((clock.now() / 3'600'000) % 3);
        // The module's time and both bath values are set before respond(), so that the reply
        // reflects this moment. At 1 h 30 min the hour index is 1 and the bath is at 40 °C; at 3 h
        // it wraps to 0 and returns to 25 °C.
        modules[st]->setElapsed(std::chrono::milliseconds(clock.now()));
        modules[st]->setBath(0, t);
        modules[st]->setBath(1, t);
        return responders[st]->respond(request).reply;
    });
    // BusLine opens no device, so the port stays unset; the baud rate still matters, because the
    // reply delay is computed from it. Its open() has no failing path, which is why the result is
    // not looked at.
    PortSettings settings;
    settings.baud = 115200;
    line.open(settings);
    TransactionEngine engine(line, clock);
    ChamberSetup setup;
    setup.line = settings;
    setup.stations = sixteen();
    // 24 h hold 17,280 intervals of 5 s, enough for a small leak per cycle to add up.
    setup.interval = 5s;
    setup.reference.station = 1;
    // Five minutes lie well within the hour for which each temperature is held.
    setup.stepHold = 5min;
    ChamberRun run(engine, clock, setup);
    int rows = 0;
    QObject::connect(&run, &ChamberRun::row, [&](const PollRow&) { ++rows; });
    run.start();
    // Real time, unlike everything else here: it shows how long the simulated hours took to
    // compute.
    QElapsedTimer timer;
    timer.start();
    for (int hour = 1; hour <= 24; ++hour) {
        clock.advance(3'600'000);
        // Prints after hours 1, 4, 8, 12, 16, 20 and 24. The first is the baseline, once start-up
        // allocations are done.
        if (hour == 1 || hour % 4 == 0) {
            const ProcessUsage u = ProcessUsage::now();
            out() << QStringLiteral(
                         "hour %1: %2 cycles, %3 polls, %4 steps, RSS %5 kB (peak %6 kB), %7 s so far\n")
                         .arg(hour, 2)
                         .arg(run.cycles())
                         .arg(rows)
                         .arg(run.steps().size())
                         .arg(u.rssKb)
                         .arg(u.peakRssKb)
                         .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1)
                  << Qt::flush;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Index 0 is the program itself, so a match is above 0. Without the option, or with it as the
    // last word, the period is 10 s. Only "live" uses the value.
    const int at = int(args.indexOf(QStringLiteral("--seconds")));
    const int seconds = at > 0 && at + 1 < args.size() ? args[at + 1].toInt() : 10;
    if (args.size() > 1 && args[1] == QLatin1String("live"))
        return runLive(seconds);
    if (args.size() > 1 && args[1] == QLatin1String("day"))
        return runDay();
    out() << "usage: kt70_chamberbench live [--seconds N] | day" << Qt::endl;
    return 2;
}
