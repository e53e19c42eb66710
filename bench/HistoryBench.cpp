// kt70_historybench: the history database at production size, through kt70ctl as a whole process.
//   kt70_historybench timeline [--modules N] [--events N] [--runs N] FOLDER
//     builds FOLDER/units.sqlite with N modules x N events (once; kept for the next run), then times
//     `kt70ctl history ID --db ...` for random modules, the whole process from start to exit.
//   kt70_historybench import [--records N] [--rows N] FOLDER
//     writes N poll records of N rows each with verdict lines, then imports 1/4, 1/2 and all of them
//     with `kt70ctl history import` into fresh databases, sampling the child's peak resident memory.
#include "ProcessUsage.h"
#include "SampleStats.h"

#include "history/HistoryStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>

namespace {

// Prints through %s, so a percent sign in the text is not read as a format, and flushes at once,
// so progress shows during a long build or import even when stdout is a pipe or a file.
void say(const QString& text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Events as the runs write them: a batch, calibrations, chamber runs with steps, soak runs.
HistoryEvent benchEvent(quint16 module, int n, const QDateTime& start)
{
    static const HistoryKind kinds[] = {HistoryKind::BatchConfigured, HistoryKind::Calibrated,
                                        HistoryKind::ChamberRun, HistoryKind::SoakRun, HistoryKind::Written};
    HistoryEvent e;
    e.moduleId = module;
    // Event 0 is the batch entry; the later ones cycle through the other four kinds: n = 1 gives
    // kinds[2], a chamber run, and n = 4 gives kinds[1], a calibration.
    e.kind = n == 0 ? HistoryKind::BatchConfigured : kinds[1 + n % 4];
    // One module's events lie nine days apart, and modules are shifted by their ID in seconds,
    // less than a day in all. The qint64 matters: in int the product would overflow from n = 2762
    // on.
    e.time = start.addSecs(qint64(n) * 86400 * 9 + module);
    e.tool = QStringLiteral("kt70ctl");
    e.toolVersion = QStringLiteral("1.2.0");
    e.operatorName = QStringLiteral("op%1").arg(n % 7);
    e.bench = QStringLiteral("B%1").arg(n % 3);
    e.line = QStringLiteral("COM3 9600 8N1 station 1");
    e.verdict = n % 11 == 0 ? QStringLiteral("FAIL") : QStringLiteral("PASS");
    e.summary = QStringLiteral("event %1 of module %2").arg(n).arg(module);
    e.values = {{QStringLiteral("b1"), 3950, 4147, 4147}, {QStringLiteral("offset1"), 0, -0.1, -0.1}};
    e.filePath = QStringLiteral("/data/records/%1-%2.csv").arg(module).arg(n);
    e.fileSha256 = QString(64, QLatin1Char('a'));
    e.detail = QJsonObject{{QStringLiteral("station"), 1}};
    return e;
}

bool build(const QString& path, int modules, int events)
{
    // An existing file is taken whatever counts it was built with. Pass the same modules and
    // events as then, or the line count that timeline expects may not match; delete the file to
    // build with others.
    if (QFile::exists(path)) {
        say(QStringLiteral("using %1 as it is").arg(path));
        return true;
    }
    HistoryStore store;
    if (!store.open(path)) {
        say(store.error());
        return false;
    }
    QElapsedTimer t;
    t.start();
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    QSqlDatabase db = store.database();
    // One transaction for the lot: this is the bench's file, not a run's event.
    db.transaction();
    QString error;
    // With events as the outer loop, rows go in roughly by date, and one module's events are
    // separated by those of the other modules, not stored one after another as they would be with
    // the loops swapped.
    for (int n = 0; n < events; ++n) {
        for (int m = 0; m < modules; ++m) {
            HistoryEvent e = benchEvent(quint16(m), n, start);
            if (HistoryStore::insert(db, e, &error) == HistoryStore::Added::Failed) {
                say(error);
                return false;
            }
        }
    }
    db.commit();
    say(QStringLiteral("built %1 modules x %2 events in %3 s, %4 MB")
            .arg(modules)
            .arg(events)
            .arg(t.elapsed() / 1000.0, 0, 'f', 1)
            .arg(QFileInfo(path).size() / 1e6, 0, 'f', 0));
    return true;
}

int timeline(const QString& folder, int modules, int events, int runs)
{
    const QString path = QDir(folder).filePath(QStringLiteral("units.sqlite"));
    if (!build(path, modules, events))
        return 1;
    QVector<double> ms;
    for (int i = 0; i < runs; ++i) {
        // A hardware ID has 16 bits: past 65,536 modules IDs repeat, and such an ID has twice the events.
        const int module = int(QRandomGenerator::global()->bounded(std::min(modules, 65536)));
        // The IDs module, module + 65536 and so on below modules all wrap to the same one, so the
        // division counts the repeats; the last + 1 is one line of output besides the events. With
        // 100,000 modules of 20 events, module 5 gives 99,994 / 65,536 = 1 repeat and 41 lines,
        // while module 40,000 gives 0 repeats and 21 lines.
        const int lines = events * ((modules - 1 - module) / 65536 + 1) + 1;
        QElapsedTimer t;
        QProcess p;
        t.start();
        p.start(QStringLiteral(KT70_CTL_PATH),
                {QStringLiteral("history"), QString::number(module), QStringLiteral("--db"), path});
        p.waitForFinished();
        // Taken before the output is fetched and checked, so the figure covers the process from
        // start to exit and not the bench's own work.
        ms << t.nsecsElapsed() / 1e6;
        const QByteArray out = p.readAllStandardOutput();
        // A kt70ctl that never started prints nothing and is caught here by its 0 lines. One bad
        // run ends the benchmark before any figures are printed.
        if (p.exitCode() != 0 || out.count('\n') != lines) {
            say(QStringLiteral("module %1: exit %2, %3 lines")
                    .arg(module)
                    .arg(p.exitCode())
                    .arg(out.count('\n')));
            return 1;
        }
    }
    say(QStringLiteral("kt70ctl history ID, whole process: %1").arg(SampleStats::of(ms).text()));
    return 0;
}

// Record n starts n days after the first and belongs to module n % 500, so 2000 records give each
// of 500 modules four. Rows are one second apart.
void writeRecord(const QString& path, int rows, int n)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QTextStream out(&f);
    const QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addDays(n);
    out << "# tool: kt70tool 1.2.0\n# module-id: " << (n % 500) << "\n# port: COM3\n# baud: 9600\n"
        << "# framing: 8N1\n# station: 1\n# started: " << start.toString(Qt::ISODateWithMs)
        << "\n# interval: 1s\ntime,elapsed_s,ch1,ch2-fine,module-temp,outcome\n";
    for (int r = 0; r < rows; ++r)
        out << start.addSecs(r).toString(Qt::ISODateWithMs) << ',' << r << ".000,25.3,24.61,31.2,ok\n";
    out << "# verdict: PASS\n# verdict: polls " << rows << ", misses 0, faults 0, run " << rows << ".000 s\n";
}

int import(const QString& folder, int records, int rows)
{
    const QDir dir(folder);
    QVector<QString> files;
    for (int n = 0; n < records; ++n) {
        // Sorts the records into four folders by quarter: of 2000, n = 499 goes to part0 (1996 /
        // 2000) and n = 500 to part1.
        const QString part = dir.filePath(QStringLiteral("records/part%1").arg(n * 4 / records));
        QDir().mkpath(part);
        const QString path = QDir(part).filePath(QStringLiteral("soak-%1.csv").arg(n));
        // Records already there are kept, so a repeated run skips the writing; a different --rows
        // needs an empty folder.
        if (!QFile::exists(path))
            writeRecord(path, rows, n);
        files << path;
    }
    // Takes 1, 2, then 4 of the folders, so time and memory can be compared as the input doubles.
    for (int parts = 1; parts <= 4; parts *= 2) {
        QStringList folders;
        for (int p = 0; p < parts; ++p)
            folders << dir.filePath(QStringLiteral("records/part%1").arg(p));
        const QString db = dir.filePath(QStringLiteral("import-%1.sqlite").arg(parts));
        QFile::remove(db);
        QElapsedTimer t;
        QProcess p;
        t.start();
        p.start(QStringLiteral(KT70_CTL_PATH),
                QStringList{QStringLiteral("history"), QStringLiteral("import")} + folders +
                    QStringList{QStringLiteral("--db"), db});
        if (!p.waitForStarted()) {
            say(QStringLiteral("kt70ctl did not start: %1").arg(p.errorString()));
            return 1;
        }
        ProcessUsage usage;
        // Each 20 ms timeout of waitForFinished takes one more memory sample into the same usage.
        // It also returns false for a process that has already ended, so the state check is what
        // stops the loop then. A child that exits within the first 20 ms is not sampled.
        while (p.state() != QProcess::NotRunning && !p.waitForFinished(20))
            ProcessUsage::sample(p.processId(), usage);
        const QByteArray out = p.readAllStandardOutput();
        // Trimming drops the final newline, which would otherwise make the last piece empty. Empty
        // output still splits into one empty piece, so last() has something to return.
        const QByteArray last = out.trimmed().split('\n').last();
        say(QStringLiteral("%1 records of %2 rows: %3 s, peak resident %4 kB; %5")
                .arg(records * parts / 4)
                .arg(rows)
                .arg(t.elapsed() / 1000.0, 0, 'f', 1)
                .arg(usage.peakRssKb)
                .arg(QString::fromUtf8(last)));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("modules"), QStringLiteral("Modules."), QStringLiteral("n"),
          QStringLiteral("100000")},
         {QStringLiteral("events"), QStringLiteral("Events per module."), QStringLiteral("n"),
          QStringLiteral("20")},
         {QStringLiteral("runs"), QStringLiteral("Timed runs."), QStringLiteral("n"), QStringLiteral("30")},
         {QStringLiteral("records"), QStringLiteral("Poll records."), QStringLiteral("n"),
          QStringLiteral("2000")},
         {QStringLiteral("rows"), QStringLiteral("Rows per record."), QStringLiteral("n"),
          QStringLiteral("10000")}});
    parser.addPositionalArgument(QStringLiteral("what"), QStringLiteral("timeline or import"));
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("where the files go"));
    // Exits by itself on an unknown option; options not given read as their defaults below.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        return 1;
    if (args[0] == QLatin1String("timeline"))
        return timeline(args[1], parser.value(QStringLiteral("modules")).toInt(),
                        parser.value(QStringLiteral("events")).toInt(),
                        parser.value(QStringLiteral("runs")).toInt());
    return import(args[1], parser.value(QStringLiteral("records")).toInt(),
                  parser.value(QStringLiteral("rows")).toInt());
}
