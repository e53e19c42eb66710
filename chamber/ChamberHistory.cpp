/*
 * Converts a chamber run into history events and stores them. events() makes one event per module
 * with a known ID, and keep() writes them one by one to the history file, collecting the errors.
 * Both only read the run, and expect it to be over so that the verdicts and the record file are
 * final.
 */
#include "chamber/ChamberHistory.h"

#include "chamber/ChamberRun.h"
#include "history/FileDigest.h"
#include "history/HistoryStore.h"
#include "record/PollCsv.h"

#include <QJsonArray>

namespace {

// A run still going has no verdict yet; one that judged no step says so, never PASS.
QString verdictWord(ChamberModule::Verdict v)
{
    return v == ChamberModule::Verdict::Running ? QString() : ChamberModule::verdictWord(v);
}

// Lists the mean error per column for each step. A step in which this module has no error, or
// which has no reference mean, is left out, so the list can be shorter than the run's steps; the
// "step" number tells which remain.
QJsonArray stepErrors(const ChamberRun& run, std::size_t module)
{
    QJsonArray steps;
    for (const ChamberStep& step : run.steps()) {
        QJsonObject errors;
        for (std::size_t c = 0; c < run.setup().columns.size(); ++c) {
            if (const std::optional<double> mean = step.error(module, c).mean())
                errors.insert(run.setup().columns[c].name(), *mean);
        }
        if (errors.isEmpty() || !step.reference().mean())
            continue;
        steps.append(QJsonObject{
            {QStringLiteral("step"), step.number()},
            {QStringLiteral("start_s"), double(step.start().count()) / 1000.0},
            {QStringLiteral("reference_c"), *step.reference().mean()},
            {QStringLiteral("error_c"), errors},
        });
    }
    return steps;
}

} // namespace

namespace ChamberHistory {

std::vector<HistoryEvent> events(const ChamberRun& run)
{
    std::vector<HistoryEvent> out;
    const ChamberSetup& setup = run.setup();
    // Computed once, since the modules share one record file. The file must be complete by now:
    // ChamberRun closes it before it reports itself finished.
    const QString digest = fileSha256(setup.csvPath);
    const QString started = PollCsv::formatTime(run.started());
    for (std::size_t i = 0; i < run.modules().size(); ++i) {
        const ChamberModule& m = run.modules()[i];
        // The history is kept by module ID, so a module whose ID was not read has nowhere to go.
        if (!m.id())
            continue;
        HistoryEvent e;
        e.moduleId = *m.id();
        e.kind = HistoryKind::ChamberRun;
        e.time = run.started();
        e.tool = setup.tool;
        e.toolVersion = QStringLiteral(KT70_VERSION);
        e.line = QStringLiteral("%1 %2 station %3").arg(setup.line.port, setup.line.text()).arg(m.station());
        e.verdict = verdictWord(m.verdict());
        const std::optional<ChamberFailure> failure = m.firstFailure();
        e.summary = QStringLiteral("station %1, %2 cycles%3")
                        .arg(m.station())
                        .arg(run.cycles())
                        .arg(failure ? QStringLiteral(": ") + describe(*failure) : QString());
        e.filePath = setup.csvPath;
        e.fileSha256 = digest;
        e.detail = QJsonObject{{QStringLiteral("station"), m.station()},
                               {QStringLiteral("steps"), stepErrors(run, i)}};
        // Built from the run's start, the station and the module ID, none of which change when
        // events() is called again for the same run.
        e.sourceKey = recordSourceKey(started, m.station(), e.moduleId);
        out.push_back(e);
    }
    return out;
}

QString keep(const ChamberRun& run, const QString& historyPath)
{
    std::vector<HistoryEvent> all = events(run);
    // No history path, or no module with an ID, counts as nothing to do and returns the same empty
    // text as success.
    if (historyPath.isEmpty() || all.empty())
        return QString();
    HistoryStore store;
    if (!store.open(historyPath))
        return store.error();
    QStringList lost;
    // One event that cannot be stored does not stop the rest; each loss is named by its module ID
    // in the returned text.
    for (HistoryEvent& e : all) {
        if (!store.record(e))
            lost << QStringLiteral("%1: %2").arg(moduleIdText(e.moduleId), store.error());
    }
    return lost.join(QStringLiteral("; "));
}

} // namespace ChamberHistory
