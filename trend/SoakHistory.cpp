/*
 * Turns a finished, judged run into one history event and stores it. keep() gets the event from
 * event() and writes it through HistoryStore; event() takes the verdict, the summary and the
 * statistics from the run's SoakJudge, and bandError() adds the channels' mean error when a band
 * was set. A run still being judged yields no event, so the call belongs after the verdict.
 */
#include "trend/SoakHistory.h"

#include "history/FileDigest.h"
#include "history/HistoryStore.h"
#include "record/PollCsv.h"
#include "trend/TrendRun.h"

#include <QJsonArray>

namespace {

// With a band, the mean of each channel against its reference: the run's error, as one step.
QJsonArray bandError(const SoakJudge& judge)
{
    const std::optional<SoakCriteria::Band>& band = judge.criteria().band;
    if (!band)
        return {};
    QJsonObject errors;
    const RunStatistics& stats = judge.statistics();
    for (std::size_t c = 0; c < stats.columns().size(); ++c) {
        const ReadingColumn& column = stats.columns()[c];
        if (column.reading == ReadingColumn::Reading::ModuleTemperature)
            continue; // the band judges the channels only
        // A channel without a mean adds no key, and with no channel left the whole step is
        // omitted. The error is signed: a mean of 25.12 against a reference of 25.00 is kept as
        // 0.12, so a positive error means the channel read high.
        if (const std::optional<double> mean = stats.reading(c).mean())
            errors.insert(column.name(), *mean - band->reference);
    }
    if (errors.isEmpty())
        return {};
    return QJsonArray{QJsonObject{{QStringLiteral("step"), 1},
                                  {QStringLiteral("start_s"), 0.0},
                                  {QStringLiteral("reference_c"), band->reference},
                                  {QStringLiteral("error_c"), errors}}};
}

} // namespace

namespace SoakHistory {

std::optional<HistoryEvent> event(const TrendRun& run)
{
    const SoakJudge* judge = run.judge();
    if (!judge || !judge->finished() || !run.moduleId())
        return std::nullopt;
    HistoryEvent e;
    e.moduleId = *run.moduleId();
    e.kind = HistoryKind::SoakRun;
    e.time = run.started();
    e.tool = QStringLiteral("kt70tool");
    e.toolVersion = QStringLiteral(KT70_VERSION);
    const PortSettings line = run.lineSettings();
    e.line = QStringLiteral("%1 %2 station %3").arg(line.port, line.text()).arg(line.station);
    e.verdict = judge->state() == SoakJudge::State::Passed ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    // The first verdict line, PASS or FAIL, is already in e.verdict; mid(1) leaves the first
    // failure, if there was one, and the counts.
    e.summary = judge->verdictLines().mid(1).join(QStringLiteral("; "));
    e.filePath = run.recordPath();
    e.fileSha256 = fileSha256(e.filePath);
    e.detail = QJsonObject{{QStringLiteral("steps"), bandError(*judge)}};
    // The trend window's record has no station column: its one module is station 0 in the key.
    e.sourceKey = recordSourceKey(PollCsv::formatTime(run.started()), 0, e.moduleId);
    return e;
}

QString keep(const TrendRun& run, const QString& historyPath)
{
    std::optional<HistoryEvent> e = event(run);
    if (!e || historyPath.isEmpty())
        return QString();
    HistoryStore store;
    if (!store.open(historyPath) || !store.record(*e))
        return store.error();
    return QString();
}

} // namespace SoakHistory
