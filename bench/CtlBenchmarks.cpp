/*
 * Times kt70ctl as whole child processes against simulated devices and prints the figures beside
 * wire limits, mbpoll or a libmodbus loop. Each benchmark sets up its own simulator or silent
 * ports, runs its programs one after another through runProcess(), and reduces the results to
 * medians or rates. A benchmark returns 0 when its conditions are met, 1 when they are not and 2
 * when it could not be set up. Nothing may run beside a timed process, since both the machine and
 * the simulated line are shared.
 */
#include "bench/CtlBenchmarks.h"

#include "bench/SampleStats.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SimProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Bounds each child process, so it also bounds a monitor run: 300 polls at 9600 take about 6 s at
// the simulator's pace, but 1000 would take just over 20 s and be killed.
constexpr int kProcessTimeoutMs = 20000;
// kt70ctl may take at most this share of mbpoll's median: 40 ms against 50 ms just meets it.
constexpr double kReadRatioTarget = 0.8;
constexpr double kSilentSweepTargetMs = 4000; // every rate tried with the 250 ms allowance
constexpr double kFoundSweepTargetMs = 1500;
constexpr int kDetectPorts = 16;
constexpr int kFoundCom = 3;
constexpr int kFoundBaud = 19200;
// A read of one register: 8 bytes of request, 7 of reply; 10 bits a character at 8N1.
constexpr int kRequestBytes = 8;
// Address, function, byte count, two data bytes and two of CRC.
constexpr int kReplyBytes = 7;
constexpr int kBitsPerChar = 10;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

// The -1 values mark a process without a result. After a crash ms is still set and only exitCode
// is -1, so success has to be judged by exitCode.
struct Run {
    double ms = -1;
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs a program to its end and times it from before the start until its exit is noticed, so
// process creation and library loading are part of the figure. portDir is where kt70ctl looks up
// COM numbers; when it is empty the child keeps whatever the environment already says.
Run runProcess(const QString& program, const QStringList& args, const QString& portDir = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!portDir.isEmpty())
        env.insert(QStringLiteral("KT70_PORT_DIR"), portDir);
    // Remembered window settings must not steer a benchmark.
    env.insert(QStringLiteral("KT70_SETTINGS_NAME"), QStringLiteral("kt70ctl-bench"));
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    Run run;
    // Without a finished process the Run goes back with its defaults, -1 for both time and exit
    // code. The second wait lets the killed child end before p is destroyed.
    if (!p.waitForFinished(kProcessTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    // Taken before the output is read and decoded, so that this work is not charged to the child.
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = QString::fromUtf8(p.readAllStandardOutput());
    run.errors = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// What one open of a serial port pays for Qt's UUCP lock file: it writes the file and flushes it to
// disk, which costs nothing where /run/lock is a tmpfs and a disk flush where it is not.
double lockFileFlushMs()
{
    // Placed in the lock directory itself, because the cost depends on that file system. The X's
    // become a unique name, and the file is removed when the object goes.
    QTemporaryFile file(QStringLiteral("/run/lock/kt70bench-XXXXXX"));
    if (!file.open())
        return -1;
    QElapsedTimer clock;
    clock.start();
    file.write(QByteArray(87, 'x'));
    // Hands Qt's own buffer to the kernel first; fdatasync() can only force out what has already
    // arrived there.
    file.flush();
    ::fdatasync(int(file.handle()));
    return double(clock.nsecsElapsed()) / 1e6;
}

QString ctl()
{
    return QStringLiteral(KT70_CTL_PATH);
}

// Time on the wire in ms: 15 bytes at 9600 are 150 bits, or 15.625 ms.
double wireMs(int bytes, int baud)
{
    return bytes * kBitsPerChar * 1000.0 / baud;
}

int cannotRun(const QString& why)
{
    out() << "cannot run: " << why << Qt::endl;
    return 2;
}

// The COM number means something only inside the simulator's override directory, so these
// arguments must go with runProcess(..., sim.overrideDir()).
QStringList ctlLine(const SimProcess& sim, int baud)
{
    return {QStringLiteral("--port"), QStringLiteral("COM%1").arg(sim.comNumber()), QStringLiteral("--baud"),
            QString::number(baud)};
}

} // namespace

namespace {

struct ReadFigures {
    SampleStats ctl, mbpoll, start, lock;
    int failures = 0;
    // Below 1 when kt70ctl is the faster one.
    double ratio() const { return ctl.median / mbpoll.median; }
};

// count alternating runs of kt70ctl read ch1, mbpoll on the same register and kt70ctl --version.
ReadFigures measureReads(const SimProcess& sim, const QStringList& ctlArgs, const QStringList& mbpollArgs,
                         int count)
{
    QVector<double> ctlMs, mbpollMs, startMs, lockMs;
    ReadFigures f;
    // Taking turns spreads any change in the machine's load over all the programs, where separate
    // blocks of runs would charge it to one of them.
    for (int i = 0; i < count; ++i) {
        const Run a = runProcess(ctl(), ctlArgs, sim.overrideDir());
        const Run b = runProcess(QStringLiteral(KT70_MBPOLL), mbpollArgs);
        const Run c = runProcess(ctl(), {QStringLiteral("--version")});
        // Up to two failures a round. The --version run is not counted; it only shows how much of
        // the time is process start and exit.
        f.failures += (a.exitCode != 0) + (b.exitCode != 0);
        ctlMs << a.ms;
        mbpollMs << b.ms;
        startMs << c.ms;
        lockMs << lockFileFlushMs();
    }
    f.ctl = SampleStats::of(ctlMs);
    f.mbpoll = SampleStats::of(mbpollMs);
    f.start = SampleStats::of(startMs);
    f.lock = SampleStats::of(lockMs);
    return f;
}

void printReads(const QString& title, const ReadFigures& f)
{
    // The rate is fixed here, so both callers must keep their simulator's line at 9600 for the
    // percentage to be right.
    const double wire = wireMs(kRequestBytes + kReplyBytes, 9600);
    out() << title << "\n"
          << "  kt70ctl read ch1:   " << f.ctl.text() << "\n"
          << "  mbpoll -1 -r 40:    " << f.mbpoll.text() << "\n"
          << "  kt70ctl --version:  " << f.start.text() << " (process start and exit, no port)\n"
          << "  flush of an 87-byte file in /run/lock (what Qt's lock file costs each open): "
          << f.lock.text() << "\n"
          << "  ratio of medians kt70ctl / mbpoll: " << QString::number(f.ratio(), 'f', 3) << "\n"
          << "  wire time of request and reply (15 bytes at 10 bits): " << QString::number(wire, 'f', 2)
          << " ms = " << QString::number(100.0 * wire / f.ctl.median, 'f', 1) << " % of kt70ctl's median\n"
          << "  failed runs: " << f.failures << Qt::endl;
}

} // namespace

int runCtlRead(const CtlBenchOptions& options)
{
    const int count = options.count > 0 ? options.count : 30;
    SimProcess sim;
    if (!sim.start({QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--no-drift")}))
        return cannotRun(sim.errorString());
    const QStringList ctlArgs =
        QStringList{QStringLiteral("read"), QStringLiteral("ch1")} + ctlLine(sim, 9600);
    // Makes mbpoll do the same transaction: -t 4 reads holding registers, -0 counts addresses from
    // zero so that 40 is register 0x0028, and -1 polls once and exits. Without -1 it would go on
    // polling until the timeout.
    const QStringList mbpollArgs{
        QStringLiteral("-m"), QStringLiteral("rtu"),  QStringLiteral("-t"), QStringLiteral("4"),
        QStringLiteral("-0"), QStringLiteral("-1"),   QStringLiteral("-r"), QStringLiteral("40"),
        QStringLiteral("-c"), QStringLiteral("1"),    QStringLiteral("-a"), QStringLiteral("1"),
        QStringLiteral("-b"), QStringLiteral("9600"), QStringLiteral("-P"), QStringLiteral("none"),
        QStringLiteral("-o"), QStringLiteral("0.5"),  sim.devicePath()};
    // One of each first, so that neither pays for cold caches.
    const Run warmCtl = runProcess(ctl(), ctlArgs, sim.overrideDir());
    const Run warmMbpoll = runProcess(QStringLiteral(KT70_MBPOLL), mbpollArgs);
    // The value is checked as well as the exit code, so that the timed command is known to
    // complete a real read of the simulated module.
    if (warmCtl.exitCode != 0 || !warmCtl.output.contains(QLatin1String("25.3")))
        return cannotRun(
            QStringLiteral("kt70ctl read ch1 failed: %1 %2").arg(warmCtl.output, warmCtl.errors));
    if (warmMbpoll.exitCode != 0)
        return cannotRun(QStringLiteral("mbpoll failed: %1 %2").arg(warmMbpoll.output, warmMbpoll.errors));

    const ReadFigures f = measureReads(sim, ctlArgs, mbpollArgs, count);
    printReads(
        QStringLiteral("whole process, read of CH1 (0x0028) at 9600 8N1 against kt70sim, %1 runs each, "
                       "alternating")
            .arg(count),
        f);
    // A run that fails early can be quicker than a real read, and one that timed out enters the
    // median as -1 ms. The ratio therefore counts only when no run failed.
    const bool met = f.ratio() <= kReadRatioTarget && f.failures == 0;
    out() << "  target: ratio of medians <= " << kReadRatioTarget << ": " << verdict(met) << Qt::endl;
    return met ? 0 : 1;
}

namespace {

// rows counts the data rows, ok those whose outcome is "ok". perSecond stays 0 when fewer than two
// rows give a time span.
struct MonitorFigures {
    int rows = 0;
    int ok = 0;
    double perSecond = 0;
};

// Rows of the monitor's CSV on stdout: time, elapsed_s, readings..., outcome.
MonitorFigures monitorFigures(const QString& output)
{
    MonitorFigures f;
    double first = -1, last = -1;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(QLatin1Char(','));
        // Data rows are recognised by a number in the second column, which drops the header.
        // value(1) gives an empty string for a line without commas, so such a line is skipped too.
        bool isNumber = false;
        const double elapsed = cells.value(1).toDouble(&isNumber);
        if (cells.size() < 3 || !isNumber)
            continue;
        ++f.rows;
        f.ok += cells.last() == QLatin1String("ok");
        if (first < 0)
            first = elapsed;
        last = elapsed;
    }
    // n rows span n - 1 polls: 300 rows from 0.0 to 6.0 s give 299 / 6 = 49.8 a second. Process
    // start-up is left out this way, unlike in the read benchmark.
    if (f.rows > 1 && last > first)
        f.perSecond = (f.rows - 1) / (last - first);
    return f;
}

} // namespace

// Reports the speed next to the limits but does not judge it; the result depends only on every
// poll arriving and being ok at both baud rates.
int runCtlMonitor(const CtlBenchOptions& options)
{
    const int count = options.count > 0 ? options.count : 300;
    out() << "kt70ctl monitor ch1 --interval 0 --count " << count
          << ": polls back to back; readings per second from the rows' elapsed column\n";
    bool allOk = true;
    for (const int baud : {115200, 9600}) {
        SimProcess sim;
        if (!sim.start({QStringLiteral("--baud"), QString::number(baud), QStringLiteral("--no-drift")}))
            return cannotRun(sim.errorString());
        const QStringList args =
            QStringList{QStringLiteral("monitor"), QStringLiteral("ch1"),     QStringLiteral("--interval"),
                        QStringLiteral("0"),       QStringLiteral("--count"), QString::number(count)} +
            ctlLine(sim, baud);
        const Run run = runProcess(ctl(), args, sim.overrideDir());
        const MonitorFigures f = monitorFigures(run.output);
        // Milliseconds, not a number of bytes: 15.6 at 9600 and 1.3 at 115200.
        const double bytes = wireMs(kRequestBytes + kReplyBytes, baud);
        // Modbus RTU asks for 3.5 characters of silence before each frame; the simulator answers after
        // 3.5 characters (at least 2 ms) and 1 ms more (kt70sim --help, Timing).
        const double gap = wireMs(1, baud) * 3.5;
        // At 9600 the 3.5 characters last 3.65 ms, giving 4.65 ms. At 115200 they last only 0.3
        // ms, so the 2 ms minimum applies and the turnaround is 3 ms.
        const double simTurnaround = std::max(gap, 2.0) + 1.0;
        const double bytesOnly = 1000.0 / bytes;
        // One gap before the request and one before the reply. At 9600 that makes 22.9 ms a
        // reading, or 43.6 a second, against 64 for the bytes alone.
        const double withGaps = 1000.0 / (bytes + 2 * gap);
        // At 9600 this is 49.3 a second, above the gap limit, since it has one turnaround in place
        // of two gaps; a share of the gap limit over 100 % is thus possible. At 115200 it is 232,
        // far below the gap limit of 524.
        const double simFloor = 1000.0 / (bytes + simTurnaround);
        out() << "  " << baud << " bit/s: " << QString::number(f.perSecond, 'f', 1) << " readings/s (" << f.ok
              << " ok of " << f.rows << " rows, exit " << run.exitCode << ")\n"
              << "    wire limit for the same request and reply: " << QString::number(bytesOnly, 'f', 1)
              << "/s for the bytes alone, " << QString::number(withGaps, 'f', 1)
              << "/s with a 3.5-character gap before each frame; this simulator's floor (bytes and its "
              << "turnaround) " << QString::number(simFloor, 'f', 1) << "/s: kt70ctl reaches "
              << QString::number(100.0 * f.perSecond / withGaps, 'f', 1) << " % of the gap limit, "
              << QString::number(100.0 * f.perSecond / simFloor, 'f', 1) << " % of the simulator's floor"
              << Qt::endl;
        // The number of rows is checked too, since a monitor that stopped early could still show
        // nothing but ok rows.
        allOk = allOk && run.exitCode == 0 && f.rows == count && f.ok == count;
    }
    return allOk ? 0 : 1;
}

namespace {

// Plain pseudo-terminals linked as COM numbers: ports where nothing ever answers.
class SilentPorts {
public:
    bool link(const QString& dir, const QList<int>& coms)
    {
        // Stops at the first failure, leaving the links made so far in dir. QFile::link() does not
        // replace an existing name, so coms must leave out numbers already present there.
        for (const int com : coms) {
            auto pty = std::make_unique<PtyPair>();
            if (!pty->ok() ||
                !QFile::link(pty->slavePath(), QDir(dir).filePath(QStringLiteral("com%1").arg(com))))
                return false;
            m_ptys.push_back(std::move(pty));
        }
        return true;
    }

private:
    // Owns the pseudo-terminals for as long as the links are to be usable; this object must
    // outlive the detect runs.
    std::vector<std::unique_ptr<PtyPair>> m_ptys;
};

// Times "detect" over the ports in dir. good decides whether a run gave the expected answer;
// misses are added to *failures, which runs on over several calls, so the caller sets it to 0
// first. The time of a bad run still enters the statistics.
SampleStats timeDetect(int runs, const QString& dir, int* failures,
                       const std::function<bool(const Run&)>& good)
{
    QVector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const Run run = runProcess(ctl(), {QStringLiteral("detect")}, dir);
        ms << run.ms;
        *failures += !good(run);
        if (!good(run))
            out() << "  unexpected result (exit " << run.exitCode << "): " << run.output << run.errors
                  << Qt::endl;
    }
    return SampleStats::of(ms);
}

} // namespace

int runCtlDetect(const CtlBenchOptions& options)
{
    const int runs = options.count > 0 ? options.count : 5;
    int failures = 0;

    QTemporaryDir silentDir;
    SilentPorts silent;
    QList<int> all;
    for (int com = 1; com <= kDetectPorts; ++com)
        all << com;
    if (!silentDir.isValid() || !silent.link(silentDir.path(), all))
        return cannotRun(QStringLiteral("could not link %1 pseudo-terminals").arg(kDetectPorts));
    // Exit code 2 is the expected answer here: no module found on any port.
    const SampleStats none =
        timeDetect(runs, silentDir.path(), &failures, [](const Run& r) { return r.exitCode == 2; });

    SimProcess sim;
    if (!sim.start({QStringLiteral("--com"), QString::number(kFoundCom), QStringLiteral("--baud"),
                    QString::number(kFoundBaud), QStringLiteral("--no-drift")}))
        return cannotRun(sim.errorString());
    SilentPorts others;
    // The simulator has its own entry for this number in the same directory, and a second link of
    // that name would fail.
    all.removeAll(kFoundCom);
    if (!others.link(sim.overrideDir(), all))
        return cannotRun(QStringLiteral("could not link the other pseudo-terminals"));
    // Both the port and the rate must be named; either one alone could come from a wrong
    // detection.
    const SampleStats found = timeDetect(runs, sim.overrideDir(), &failures, [](const Run& r) {
        return r.exitCode == 0 && r.output.contains(QLatin1String("COM3")) &&
               r.output.contains(QLatin1String("19200"));
    });

    // Medians are compared, so a single slow run does not decide the result.
    const bool met = none.median < kSilentSweepTargetMs && found.median < kFoundSweepTargetMs;
    out() << "kt70ctl detect, whole process, " << kDetectPorts << " pseudo-terminal ports, " << runs
          << " runs each\n"
          << "  none answering (every rate of every port tried): " << none.text() << " (target < "
          << kSilentSweepTargetMs << " ms: " << verdict(none.median < kSilentSweepTargetMs) << ")\n"
          << "  kt70sim at COM3, 19200 bit/s, the others silent: " << found.text() << " (target < "
          << kFoundSweepTargetMs << " ms: " << verdict(found.median < kFoundSweepTargetMs) << ")\n"
          << "  unexpected results: " << failures << Qt::endl;
    return met && failures == 0 ? 0 : 1;
}

namespace {

// kt70sim behind a gateway on loopback, its stations' line at baud.
bool startGateway(SimProcess& sim, int baud)
{
    // Port 0 lets the system pick a free one, so that benchmarks do not collide with other
    // listeners; the callers ask sim.address() for the real one.
    return sim.start({QStringLiteral("--tcp-listen"), QStringLiteral("0"), QStringLiteral("--baud"),
                      QString::number(baud), QStringLiteral("--no-drift")});
}

QString portOf(const SimProcess& sim)
{
    // The part after the last colon: "host:50213" gives "50213". mbpoll and the libmodbus loop
    // take host and port separately, while kt70ctl takes the whole address.
    return sim.address(QStringLiteral("tcp")).section(QLatin1Char(':'), -1);
}

} // namespace

int runNetRead(const CtlBenchOptions& options)
{
    const int count = options.count > 0 ? options.count : 30;
    SimProcess sim;
    if (!startGateway(sim, 9600))
        return cannotRun(sim.errorString());
    // No baud rate is passed, because over TCP the serial line belongs to the gateway.
    const QStringList ctlArgs{QStringLiteral("read"), QStringLiteral("ch1"), QStringLiteral("--port"),
                              sim.address(QStringLiteral("tcp"))};
    // The same register and single poll as in runCtlRead(), with the serial options replaced by
    // the TCP port and host.
    const QStringList mbpollArgs{QStringLiteral("-m"),  QStringLiteral("tcp"),      QStringLiteral("-p"),
                                 portOf(sim),           QStringLiteral("-t"),       QStringLiteral("4"),
                                 QStringLiteral("-0"),  QStringLiteral("-1"),       QStringLiteral("-r"),
                                 QStringLiteral("40"),  QStringLiteral("-c"),       QStringLiteral("1"),
                                 QStringLiteral("-a"),  QStringLiteral("1"),        QStringLiteral("-o"),
                                 QStringLiteral("0.5"), QStringLiteral("127.0.0.1")};
    const Run warmCtl = runProcess(ctl(), ctlArgs, sim.overrideDir());
    const Run warmMbpoll = runProcess(QStringLiteral(KT70_MBPOLL), mbpollArgs);
    if (warmCtl.exitCode != 0 || !warmCtl.output.contains(QLatin1String("25.3")))
        return cannotRun(
            QStringLiteral("kt70ctl read ch1 failed: %1 %2").arg(warmCtl.output, warmCtl.errors));
    if (warmMbpoll.exitCode != 0)
        return cannotRun(QStringLiteral("mbpoll failed: %1 %2").arg(warmMbpoll.output, warmMbpoll.errors));

    // The same round of runs as for the serial line, so the lock-file flush is sampled here as
    // well, although a TCP connection opens no serial port.
    const ReadFigures f = measureReads(sim, ctlArgs, mbpollArgs, count);
    printReads(
        QStringLiteral("whole process, read of CH1 (0x0028) over Modbus TCP to kt70sim --tcp-listen on "
                       "loopback (its line at 9600 8N1), %1 runs each, alternating")
            .arg(count),
        f);
    const bool met = f.ratio() <= kReadRatioTarget && f.failures == 0;
    out() << "  target: ratio of medians <= " << kReadRatioTarget << ": " << verdict(met) << Qt::endl;
    return met ? 0 : 1;
}

int runNetMonitor(const CtlBenchOptions& options)
{
#ifndef KT70_MODBUSTCPLOOP
    Q_UNUSED(options);
    return cannotRun(QStringLiteral("built without libmodbus (libmodbus-dev)"));
#else
    const int count = options.count > 0 ? options.count : 300;
    out()
        << "readings per second over Modbus TCP to kt70sim --tcp-listen on loopback, " << count
        << " polls back to back, kt70ctl monitor ch1 --interval 1ms then a libmodbus loop, same simulator\n";
    bool allMet = true;
    for (const int baud : {115200, 9600}) {
        SimProcess sim;
        if (!startGateway(sim, baud))
            return cannotRun(sim.errorString());
        // 1 ms is shorter than the 1.3 ms that the bytes alone need at 115200, so the polls follow
        // each other without a pause.
        const Run monitor =
            runProcess(ctl(),
                       {QStringLiteral("monitor"), QStringLiteral("ch1"), QStringLiteral("--interval"),
                        QStringLiteral("1ms"), QStringLiteral("--count"), QString::number(count),
                        QStringLiteral("--port"), sim.address(QStringLiteral("tcp"))},
                       sim.overrideDir());
        const MonitorFigures m = monitorFigures(monitor.output);
        // Started only after the monitor has ended, so the two never compete for the simulator's
        // line.
        const Run loop =
            runProcess(QStringLiteral(KT70_MODBUSTCPLOOP), {QStringLiteral("127.0.0.1"), portOf(sim),
                                                            QStringLiteral("0x28"), QString::number(count)});
        // Takes the first word after the last colon: output ending in ": 48.7 readings/s" gives
        // 48.7. Text that does not parse gives 0, which makes the ratio 0 and the verdict a miss.
        const double reference =
            loop.output.section(QLatin1Char(':'), -1).section(QLatin1Char(' '), 1, 1).toDouble();
        const double ratio = reference > 0 ? m.perSecond / reference : 0;
        // Only being slower counts against kt70ctl: 45 readings/s against 50 just pass, and any
        // ratio above 1 passes too. All polls must also have arrived and be ok, and the loop must
        // have ended cleanly.
        const bool met = m.ok == m.rows && m.rows == count && loop.exitCode == 0 && ratio >= 0.9;
        allMet = allMet && met;
        out() << "  stations' line at " << baud << " bit/s: kt70ctl " << QString::number(m.perSecond, 'f', 1)
              << " readings/s (" << m.ok << " ok of " << m.rows << "), libmodbus " << loop.output.trimmed()
              << "; kt70ctl / libmodbus " << QString::number(ratio, 'f', 3) << ": " << verdict(met) << "\n";
    }
    out() << "  target: within 10 % of the libmodbus loop" << Qt::endl;
    return allMet ? 0 : 1;
#endif
}
