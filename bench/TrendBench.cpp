/*
 * Measures what the trend window costs, in two ways. The simulated runs drive it on a virtual
 * clock, so that an hour or a day need not pass in real time, and judge whether memory stays flat;
 * the live run works against a simulator in real time and judges CPU and the poll interval. Both
 * set the window up with choose(), take ProcessUsage before and after, and read the record back
 * with gapsOf() once the run has stopped. The result is 0 when the targets are met, 1 when not,
 * and 2 when the live run cannot start.
 */
#include "bench/TrendBench.h"

#include "app/frmMain.h"
#include "bench/Benchmarks.h"
#include "bench/EventLoop.h"
#include "bench/ProcessUsage.h"
#include "bench/SampleStats.h"
#include "record/PollCsvReader.h"
#include "tests/support/ToolRig.h"
#include "tests/trend/TrendRig.h"
#include "trend/window/TrendWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr double kCpuTarget = 5.0;         // % of one core at 100 ms with the plot on screen
constexpr double kIntervalTolerance = 2.0; // % of the interval, for the median gap
constexpr double kFlatMemoryKb = 4096;     // growth allowed after the first sixth of a run

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

double mb(qint64 kb)
{
    return double(kb) / 1024.0;
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// The names must match the window's object names: findChild() returns null for a name it does not
// find, and the result is used directly.
void choose(TrendWindow& w, double intervalSeconds)
{
    w.findChild<QComboBox*>("comboResolution")->setCurrentIndex(1);
    w.findChild<QCheckBox*>("checkCh1")->setChecked(true);
    w.findChild<QCheckBox*>("checkCh2")->setChecked(true);
    w.findChild<QCheckBox*>("checkModuleTemp")->setChecked(true);
    w.findChild<QDoubleSpinBox*>("spinInterval")->setValue(intervalSeconds);
}

// The gaps between successive polls of a record, in milliseconds.
SampleStats gapsOf(const QString& path, int* rows, int* misses)
{
    const auto content = PollCsvReader::readFile(path);
    QVector<double> gaps;
    *rows = 0;
    *misses = 0;
    // A record that cannot be read gives zero rows and empty statistics.
    if (!content)
        return {};
    *rows = int(content->rows.size());
    for (std::size_t i = 0; i < content->rows.size(); ++i) {
        if (content->rows[i].outcome != PollOutcome::Ok)
            ++*misses;
        // Missed polls keep their place in time, so they count in the gaps as well: rows at 0, 100
        // and 205 ms give gaps of 100 and 105.
        if (i > 0)
            gaps.append(double((content->rows[i].elapsed - content->rows[i - 1].elapsed).count()));
    }
    return SampleStats::of(gaps);
}

// A simulated run on the virtual clock: the scripted module, the window on screen (offscreen), the record
// written. The plot is painted every paintEveryMs of simulated time; CPU is set against simulated time.
int runSimulated(const char* name, double intervalSeconds, qint64 runMs, qint64 paintEveryMs)
{
    // Declaration order matters: the window is destroyed first, then the rig whose clock it uses,
    // and the folder with the record last.
    QTemporaryDir dir;
    TrendRig rig;
    rig.line.keepWriteTimes = false;
    rig.module.setNoise(0, 0.02);
    rig.module.setNoise(1, 0.02);
    rig.module.setDrift(0, 0.002);
    TrendWindow::Services services;
    services.recordFolder = dir.path();
    TrendWindow w(rig.clock, rig, services);
    choose(w, intervalSeconds);
    w.show();
    QApplication::processEvents();

    const ProcessUsage before = ProcessUsage::now();
    QElapsedTimer wall;
    wall.start();
    w.findChild<QPushButton*>("cmdStart")->click();
    constexpr int kSamples = 6;
    QVector<qint64> rss;
    for (qint64 t = paintEveryMs; t <= runMs; t += paintEveryMs) {
        rig.runUntil(t);
        QApplication::processEvents(); // paints what the window refreshed
        // Takes one sample at the end of each sixth: a day of 86400000 ms in steps of 60000 gives
        // samples at 14400000, 28800000 and so on, six in all.
        if (t % (runMs / kSamples) < paintEveryMs)
            rss.append(ProcessUsage::now().rssKb);
    }
    const ProcessUsage after = ProcessUsage::now();
    const qint64 wallMs = wall.elapsed();
    // Stopped after the measurement, so that stopping is not charged to the run, and before the
    // record is read.
    w.findChild<QPushButton*>("cmdStop")->click();

    // 18 s of CPU for a simulated hour is 0.5 %, however short the wall time was.
    const double cpuPercent = double(after.cpuUs - before.cpuUs) / 1000.0 / double(runMs) * 100.0;
    int rows = 0, misses = 0;
    const SampleStats gaps = gapsOf(w.run().recordPath(), &rows, &misses);
    // The first sample is the baseline, so start-up allocations do not count; the largest sample
    // is compared with it, as memory could rise and fall again before the end.
    const qint64 growth = rss.isEmpty() ? 0 : *std::max_element(rss.begin(), rss.end()) - rss.front();
    const bool flat = growth < kFlatMemoryKb;
    out() << name << ": " << rows << " polls (" << misses << " missed) in " << wallMs << " ms of wall time\n"
          << QStringLiteral(
                 "  CPU %1 s for %2 s simulated = %3 % of one core (model, record, plot painted every "
                 "%4 ms)\n")
                 .arg(double(after.cpuUs - before.cpuUs) / 1e6, 0, 'f', 2)
                 .arg(double(runMs) / 1000.0, 0, 'f', 0)
                 .arg(cpuPercent, 0, 'f', 2)
                 .arg(paintEveryMs)
          << "  VmRSS at each sixth of the run (MB):";
    for (qint64 kb : rss)
        out() << QStringLiteral(" %1").arg(mb(kb), 0, 'f', 1);
    out() << QStringLiteral("\n  growth after the first sixth %1 MB; target < %2 MB: %3\n")
                 .arg(mb(growth), 0, 'f', 2)
                 .arg(mb(qint64(kFlatMemoryKb)), 0, 'f', 0)
                 .arg(verdict(flat))
          << QStringLiteral("  record %1 MB, poll gaps %2\n")
                 .arg(double(QFileInfo(w.run().recordPath()).size()) / 1048576.0, 0, 'f', 1)
                 .arg(gaps.text())
          << "  peak RSS " << QString::number(mb(after.peakRssKb), 'f', 1) << " MB\n"
          << Qt::flush;
    return flat ? 0 : 1;
}

} // namespace

int runTrendHour(const BenchOptions& options)
{
    // Whole minutes, at least one: 150 s gives 2, 30 s gives 1, and 0 stands for the full hour.
    const qint64 minutes = options.seconds > 0 ? options.seconds / 60 : 60;
    return runSimulated("trend, 100 ms for a simulated hour", 0.1, std::max<qint64>(minutes, 1) * 60'000,
                        TrendWindow::kRefreshMs);
}

int runTrendDay(const BenchOptions& options)
{
    // The same in hours: 7200 s gives 2, 1800 s still 1, and 0 stands for 24. Painting once a
    // simulated minute keeps the number of steps down.
    const qint64 hours = options.seconds > 0 ? std::max(1, options.seconds / 3600) : 24;
    return runSimulated("trend, 1 s for a simulated day", 1.0, hours * 3'600'000, 60'000);
}

int runTrendLive(const BenchOptions& options)
{
    const int seconds = options.seconds > 0 ? options.seconds : 60;
    ToolRig tool;
    if (!tool.start({"--baud", "19200", "--noise", "0.02", "--com", "1"}, true) || !tool.openPort(19200)) {
        QTextStream(stderr) << "cannot run: " << tool.error() << "\n";
        return 2;
    }
    QTemporaryDir dir;
    TrendWindow& w = *qobject_cast<TrendWindow*>(tool.openTool(QStringLiteral("actionTrend")));
    choose(w, 0.1);
    w.setRecordPath(dir.filePath(QStringLiteral("live.csv")));
    runFor(500);
    w.start();
    // Waits until polling has begun; after 3 s the run is given up with the window's own note.
    if (!runUntil([&] { return w.run().state() == TrendRun::State::Polling; }, 3000)) {
        QTextStream(stderr) << "cannot run: " << w.noteText() << "\n";
        return 2;
    }
    runFor(2000); // past the first paints
    const ProcessUsage before = ProcessUsage::now();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const ProcessUsage after = ProcessUsage::now();
    const qint64 wallMs = wall.elapsed();
    w.stop();

    // Divided by the measured wall time, since the wait may last a little longer than the seconds
    // asked for.
    const double cpuPercent = double(after.cpuUs - before.cpuUs) / 1000.0 / double(wallMs) * 100.0;
    int rows = 0, misses = 0;
    const SampleStats gaps = gapsOf(dir.filePath(QStringLiteral("live.csv")), &rows, &misses);
    // The interval is 100 ms, so a difference in ms is also one in percent: a median of 101.5 is
    // 1.5 % off, within the limit of 2. Another interval would need a division here.
    const double offPercent = std::abs(gaps.median - 100.0);
    const bool cpuMet = cpuPercent < kCpuTarget;
    const bool intervalMet = offPercent <= kIntervalTolerance;
    out() << "trend, live against kt70sim at 19200 bit/s, 100 ms, CH1 CH2 fine + module temperature, plot on "
             "screen, "
          << seconds << " s\n"
          << QStringLiteral("  CPU %1 ms in %2 ms = %3 % of one core (whole tool); target < %4 %: %5\n")
                 .arg(double(after.cpuUs - before.cpuUs) / 1000.0, 0, 'f', 1)
                 .arg(wallMs)
                 .arg(cpuPercent, 0, 'f', 2)
                 .arg(kCpuTarget)
                 .arg(verdict(cpuMet))
          << "  polls " << rows << ", missed " << misses << "; gaps " << gaps.text()
          << "; target median within " << kIntervalTolerance << " % of 100 ms: " << verdict(intervalMet)
          << "\n"
          << QStringLiteral("  VmRSS %1 MB -> %2 MB, peak %3 MB\n")
                 .arg(mb(before.rssKb), 0, 'f', 1)
                 .arg(mb(after.rssKb), 0, 'f', 1)
                 .arg(mb(after.peakRssKb), 0, 'f', 1)
          << Qt::flush;
    return cpuMet && intervalMet ? 0 : 1;
}
