#include "bench/Benchmarks.h"

#include "app/frmMain.h"
#include "bench/EventLoop.h"
#include "bench/ProcessUsage.h"
#include "bench/ReadFloor.h"
#include "bench/SampleStats.h"
#include "bench/TickMonitor.h"
#include "serial/cComm.h"
#include "sim/LineSettings.h"
#include "sim/WirePacing.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ToolRig.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <memory>
#include <vector>

namespace {

constexpr int kReplyWaitMs = 3000;
constexpr int kSettleMs = 1000;        // after opening the port, before a period is measured
constexpr double kIdleCpuTarget = 1.0; // percent of one core
constexpr qint64 kPeakRssTargetKb = 80 * 1024;
constexpr double kOverheadTargetMs = 10.0;
const QString kCh1 = QStringLiteral("25.3");

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

int cannotRun(const ToolRig& tool)
{
    out() << "cannot run: " << tool.error() << Qt::endl;
    return 2;
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

double mb(qint64 kb)
{
    return double(kb) / 1024.0;
}

// The times of one read of CH1, in ms from the click; negative when that step did not come.
struct ReadTiming {
    double pickup = -1; // the poll that took the reply's bytes, seen within a millisecond
    double onComm = -1;
    double shown = -1;
    QString value;
};

// Clicks "读取CH1" and waits for a value in CH1, which is emptied first so that any value shows as a change.
ReadTiming timeRead(ToolRig& tool)
{
    QLineEdit* ch1 = tool.box(QStringLiteral("CH1"));
    ch1->clear();
    ReadTiming timing;
    QEventLoop loop;
    QElapsedTimer sinceClick;
    auto ms = [&sinceClick] { return double(sinceClick.nsecsElapsed()) / 1e6; };
    // A 1 ms look at cComm's buffer dates the poll that took the reply (GetData left it empty).
    QTimer pickup;
    pickup.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pickup, &QTimer::timeout, &loop, [&] {
        if (timing.pickup < 0 && tool.window().comm().DataLen() > 0)
            timing.pickup = ms();
    });
    pickup.start(1);
    QObject::connect(&tool.window().comm(), &cComm::OnComm, &loop, [&] {
        if (timing.onComm < 0)
            timing.onComm = ms();
    });
    QObject::connect(ch1, &QLineEdit::textChanged, &loop, [&](const QString& text) {
        if (text.trimmed().isEmpty())
            return;
        timing.shown = ms();
        timing.value = text;
        loop.quit();
    });
    QTimer::singleShot(kReplyWaitMs, &loop, &QEventLoop::quit);
    sinceClick.start();
    tool.click(QStringLiteral("Command8"));
    if (timing.shown < 0)
        loop.exec();
    return timing;
}

ReadFloor floorFor(const ToolRig& tool, int baud, int delayMs)
{
    LineSettings line;
    line.baud = quint32(baud);
    ReadFloor floor;
    floor.baud = baud;
    floor.bitsPerByte = WirePacing::bitsPerCharacter(line);
    // 3.5 characters (not under the frame-gap floor), the module's processing time, then --delay-ms.
    floor.turnaroundMs = std::chrono::duration<double, std::milli>(
                             WirePacing(line).turnaround(std::chrono::milliseconds(delayMs)))
                             .count();
    floor.pollMs = int(cComm::kPollInterval.count());
    floor.silenceMs = tool.window().comm().RecvTimeout();
    floor.replyTimerMs = tool.window().timer1().interval();
    return floor;
}

// Measures the CPU time the tool uses while the event loop runs for this long.
struct Period {
    ProcessUsage before;
    ProcessUsage after;
    double wallMs = 0;

    double cpuMs() const { return double(after.cpuUs - before.cpuUs) / 1000.0; }
    double cpuPercent() const { return wallMs > 0 ? 100.0 * cpuMs() / wallMs : 0; }
    QString text() const
    {
        return QStringLiteral("CPU %1 ms in %2 s = %3 % of one core")
            .arg(cpuMs(), 0, 'f', 1)
            .arg(wallMs / 1000.0, 0, 'f', 1)
            .arg(cpuPercent(), 0, 'f', 3);
    }
};

Period measurePeriod(int ms, const std::function<void()>& atStart = {})
{
    Period period;
    QElapsedTimer wall;
    period.before = ProcessUsage::now();
    wall.start();
    if (atStart)
        atStart();
    runFor(ms);
    period.wallMs = double(wall.nsecsElapsed()) / 1e6;
    period.after = ProcessUsage::now();
    return period;
}

} // namespace

int runLatency(const BenchOptions& options)
{
    ToolRig tool;
    const int baud = 9600;
    if (!tool.start(
            {"--com", "1", "--no-drift", "--ch1", kCh1, "--delay-ms", QString::number(options.delayMs)},
            true) ||
        !tool.openPort(baud))
        return cannotRun(tool);
    const ReadFloor floor = floorFor(tool, baud, options.delayMs);

    timeRead(tool); // the first read is not timed: it pays for first-use work (fonts, layouts)
    QVector<double> shown, toPickup, pickupToOnComm, onCommToShown;
    QVector<double> shownThirdPoll; // reads whose OnComm came as on a steady tick
    int wrong = 0;
    for (int i = 0; i < options.count; ++i) {
        // Clicks fall at a different point of the 50 ms poll cycle each time, evenly over the cycle:
        // the previous value showed on a poll boundary, and the pauses step through 0..49 ms.
        runFor(100 + (i * 37) % floor.pollMs);
        const ReadTiming t = timeRead(tool);
        if (t.shown < 0 || t.onComm < 0 || t.pickup < 0 || t.value != kCh1) {
            ++wrong;
            continue;
        }
        shown << t.shown;
        toPickup << t.pickup;
        pickupToOnComm << t.onComm - t.pickup;
        onCommToShown << t.shown - t.onComm;
        if (t.onComm - t.pickup > floor.silenceWaitMs() - floor.pollMs / 2.0)
            shownThirdPoll << t.shown;
    }

    const SampleStats total = SampleStats::of(shown);
    const SampleStats steady = SampleStats::of(shownThirdPoll);
    const int secondPoll = int(shown.size() - shownThirdPoll.size());
    out() << "read latency, \"读取CH1\" (Command8) at " << baud << " 8N1, simulator --delay-ms "
          << options.delayMs << ", " << options.count << " reads, " << wrong << " without a value\n"
          << "  click to the poll that took the reply " << SampleStats::of(toPickup).text() << "\n"
          << "  that poll to OnComm                   " << SampleStats::of(pickupToOnComm).text() << "; "
          << secondPoll << " on the second poll after it\n"
          << "  OnComm to CH1 shown                   " << SampleStats::of(onCommToShown).text() << "\n"
          << "  click to CH1 shown                    " << total.text() << "\n"
          << "    of which OnComm on the third poll   " << steady.text() << "\n"
          << "floor the fixed waits set:\n"
          << floor.describe()
          << QStringLiteral("  (module turnaround = 3.5 characters, at least %1 ms, + %2 ms processing + "
                            "--delay-ms %3)\n")
                 .arg(std::chrono::duration<double, std::milli>(LineSettings::kMinFrameGap).count())
                 .arg(WirePacing::kProcessing.count())
                 .arg(options.delayMs);
    auto overhead = [&](double median) {
        return QString::number(median - floor.medianMs(), 'f', 1) + QStringLiteral(" ms");
    };
    // Reads that got OnComm a poll early beat the floor by 50 ms; the steady-tick reads alone show
    // what the tool adds, and their phases are as evenly spread as all reads'.
    const double steadyOverhead = steady.median - floor.medianMs();
    const bool met = wrong == 0 && steady.count > 0 && steadyOverhead <= kOverheadTargetMs;
    out() << "overhead = median - expected median of the floor:\n"
          << "  all reads           " << overhead(total.median) << "\n"
          << "  third-poll reads    " << overhead(steady.median) << "\n"
          << "target <= " << kOverheadTargetMs << " ms (third-poll reads): " << verdict(met) << "\n"
          << Qt::flush;
    return met ? 0 : 1;
}

int runIdle(const BenchOptions& options)
{
    ToolRig tool;
    if (!tool.start({"--com", "1"}, true) || !tool.openPort(9600))
        return cannotRun(tool);
    runFor(kSettleMs);
    const Period idle = measurePeriod(1000 * (options.seconds > 0 ? options.seconds : 60));
    const bool cpuMet = idle.cpuPercent() < kIdleCpuTarget;
    const bool rssMet = idle.after.peakRssKb < kPeakRssTargetKb;
    out() << "idle, port open at 9600: " << idle.text() << "; target < " << kIdleCpuTarget
          << " %: " << verdict(cpuMet) << "\n"
          << QStringLiteral("peak RSS %1 MB (VmRSS now %2 MB); target < %3 MB: %4\n")
                 .arg(mb(idle.after.peakRssKb), 0, 'f', 1)
                 .arg(mb(idle.after.rssKb), 0, 'f', 1)
                 .arg(mb(kPeakRssTargetKb))
                 .arg(verdict(rssMet))
          << Qt::flush;
    return cpuMet && rssMet ? 0 : 1;
}

int runUnplug(const BenchOptions& options)
{
    ToolRig tool;
    if (!tool.start({"--com", "1"}, true) || !tool.openPort(9600))
        return cannotRun(tool);
    runFor(kSettleMs);
    const QString lostLine = QStringLiteral("已断开");
    const int lostBefore = tool.window().monitorText().count(lostLine);
    // The far end vanishes at once, as when a USB adapter is pulled.
    const Period after = measurePeriod(1000 * (options.seconds > 0 ? options.seconds : 30),
                                       [&tool] { tool.sim().signal(SIGKILL); });
    const int lostLines = tool.window().monitorText().count(lostLine) - lostBefore;
    const bool closedShown =
        !tool.window().comm().PortOpen() &&
        tool.window().findChild<QPushButton*>(QStringLiteral("cmdOpenPort"))->isEnabled();
    const bool cpuMet = after.cpuPercent() < kIdleCpuTarget;
    out() << "after an unplug (simulator killed with SIGKILL): " << after.text() << "; target < "
          << kIdleCpuTarget << " %: " << verdict(cpuMet) << "\n"
          << "  monitor lines about the loss: " << lostLines
          << " (expected 1); closed state shown: " << (closedShown ? "yes" : "no") << "\n"
          << Qt::flush;
    return cpuMet && lostLines == 1 && closedShown ? 0 : 1;
}

int runFlood(const BenchOptions& options)
{
    const int seconds = options.seconds > 0 ? options.seconds : 60;
    const int baud = 115200;
    ToolRig tool;
    QElapsedTimer sinceSimStart;
    sinceSimStart.start();
    // The simulator floods from its start for this long, then answers again.
    if (!tool.start({"--com", "1", "--baud", QString::number(baud), "--no-drift", "--ch1", kCh1,
                     "--flood-seconds", QString::number(seconds)},
                    true) ||
        !tool.openPort(baud))
        return cannotRun(tool);

    TickMonitor ticks;
    qint64 maxRssKb = ProcessUsage::now().rssKb;
    const qint64 startRssKb = maxRssKb;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&maxRssKb] { maxRssKb = std::max(maxRssKb, ProcessUsage::now().rssKb); });
    sampler.start(1000);
    ticks.start();
    const Period flood = measurePeriod(int(std::max<qint64>(seconds * 1000 - sinceSimStart.elapsed(), 0)));
    ticks.stop();
    sampler.stop();
    const int buffered = tool.window().comm().DataLen();

    // The flood's bytes end as one frame once the line is quiet; let the window take it, then read.
    runFor(kSettleMs);
    const ReadTiming read = timeRead(tool);
    const bool readWorks = read.value == kCh1;
    const bool rssMet = flood.after.peakRssKb < kPeakRssTargetKb;
    out() << "flood at " << baud << " bit/s (" << baud / 10 << " bytes/s of noise) for " << seconds << " s\n"
          << "  during the flood: " << flood.text() << "\n"
          << QStringLiteral(
                 "  VmRSS at its start %1 MB, highest sampled %2 MB; peak RSS %3 MB; target < %4 MB: %5\n")
                 .arg(mb(startRssKb), 0, 'f', 1)
                 .arg(mb(maxRssKb), 0, 'f', 1)
                 .arg(mb(flood.after.peakRssKb), 0, 'f', 1)
                 .arg(mb(kPeakRssTargetKb))
                 .arg(verdict(rssMet))
          << QStringLiteral("  %1 ms timer: %2 ticks, longest gap %3 ms\n")
                 .arg(TickMonitor::kIntervalMs)
                 .arg(ticks.ticks())
                 .arg(ticks.maxGapMs(), 0, 'f', 1)
          << "  bytes held by cComm at the end of the flood: " << buffered << " (buffer "
          << cComm::kDataBuffSize << ")\n"
          << "  read of CH1 after the flood: "
          << (readWorks ? QStringLiteral("\"%1\" in %2 ms").arg(read.value).arg(read.shown, 0, 'f', 1)
                        : QStringLiteral("FAILED (\"%1\")").arg(read.value))
          << "\n"
          << Qt::flush;
    return rssMet && readWorks ? 0 : 1;
}

namespace {

constexpr int kSweepPorts = 16;
constexpr int kSweepTimeoutMs = 300000;

// The window's auto-detect from the click on "自动检测" (Command1) to the button coming back.
double timeSweep(ToolRig& tool)
{
    tool.combo(QStringLiteral("Combt"))->setCurrentText(QStringLiteral("300"));
    QElapsedTimer clock;
    clock.start();
    tool.click(QStringLiteral("Command1"));
    const bool done =
        runUntil([&] { return tool.window().findChild<QWidget*>(QStringLiteral("Command1"))->isEnabled(); },
                 kSweepTimeoutMs);
    return done ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

int runSweep(const BenchOptions&)
{
    // The set-up of kt70_ctlbench detect: the simulator at COM3 and 19200 bit/s, plain pseudo-terminals
    // where nothing answers on the other fifteen of COM1-COM16.
    ToolRig tool;
    if (!tool.start({"--com", "3", "--baud", "19200", "--no-drift"}))
        return cannotRun(tool);
    std::vector<std::unique_ptr<PtyPair>> silent;
    for (int com = 1; com <= kSweepPorts; ++com) {
        if (com == 3)
            continue;
        silent.push_back(std::make_unique<PtyPair>());
        if (!silent.back()->ok() ||
            !QFile::link(silent.back()->slavePath(),
                         QDir(tool.sim().overrideDir()).filePath(QStringLiteral("com%1").arg(com))))
            return cannotRun(tool);
    }
    const double found = timeSweep(tool);
    const bool foundRight = tool.combo(QStringLiteral("ComboPort"))->currentText() == QLatin1String("COM3") &&
                            tool.combo(QStringLiteral("Combt"))->currentText() == QLatin1String("19200");
    out() << "window's auto-detect, 16 pseudo-terminal ports, from the click to the button back\n"
          << "  kt70sim at COM3, 19200 bit/s, the others silent: " << QString::number(found / 1000.0, 'f', 1)
          << " s (found COM3 at 19200: " << (foundRight ? "yes" : "NO") << ")" << Qt::endl;
    if (tool.sim().command(QStringLiteral("mute")) != QLatin1String("ok mute"))
        return cannotRun(tool);
    const double none = timeSweep(tool);
    out() << "  none answering (the simulator muted): " << QString::number(none / 1000.0, 'f', 1) << " s"
          << Qt::endl;
    return found > 0 && none > 0 && foundRight ? 0 : 1;
}
