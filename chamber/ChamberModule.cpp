/*
 * Keeps what a run knows about one module: statistics, plots, last values, silence and failures.
 * The run adds a row per poll and then reports an answer or a miss, which sets when the module is
 * due again. Failures collect during the run, and the verdict is worked out from them, the finish
 * mark and the number of judged steps whenever it is asked for.
 */
#include "chamber/ChamberModule.h"

#include <algorithm>

namespace {

// Plot memory stays bounded over a day: a cycle's worth of recent points is plenty for a chamber.
constexpr int kPlotBuckets = 1024;
constexpr int kPlotRecent = 2000;

} // namespace

QString ChamberModule::verdictWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return QStringLiteral("PASS");
    case Verdict::Fail:
        return QStringLiteral("FAIL");
    case Verdict::NotJudged:
        return QStringLiteral("NOT JUDGED");
    case Verdict::Running:
        break;
    }
    return QStringLiteral("RUNNING");
}

ChamberModule::ChamberModule(int station, const ReadingColumns& columns)
    : m_station(station), m_stats(columns), m_plots(columns.size(), PlotDecimator(kPlotBuckets, kPlotRecent)),
      m_last(columns.size())
{
}

void ChamberModule::add(const PollRow& row)
{
    m_stats.add(row);
    // The row may hold fewer values than there are columns, so both sizes bound the loop. A
    // missing reading inside the row clears the last value, while a row without values leaves it
    // as it was.
    for (std::size_t c = 0; c < m_plots.size() && c < row.values.size(); ++c) {
        m_plots[c].add(row.elapsed, row.values[c]);
        m_last[c] = row.values[c];
    }
}

void ChamberModule::answered()
{
    m_silent = false;
    m_backoff = 1;
}

// Doubles the wait with each miss in a row. A first miss in cycle 10 makes the module due in cycle
// 12, a miss there in 16, a miss there in 24, and from then on every 8 cycles.
void ChamberModule::missed(qint64 cycle)
{
    if (m_silent)
        m_backoff = std::min(2 * m_backoff, kMaxBackoff);
    else
        m_backoff = 2;
    m_silent = true;
    m_nextTry = cycle + m_backoff;
}

bool ChamberModule::hasFailed(ChamberFailure::Criterion criterion) const
{
    return std::any_of(m_failures.begin(), m_failures.end(),
                       [&](const ChamberFailure& f) { return f.criterion == criterion; });
}

// A repeat is dropped, so the stored failure keeps the figures of the first time. Step error and
// noise are told apart by column: ch1 and ch2 can each have a step error, but ch1 only one.
void ChamberModule::fail(const ChamberFailure& failure)
{
    const bool perStep = failure.criterion == ChamberFailure::Criterion::StepError ||
                         failure.criterion == ChamberFailure::Criterion::StdDev;
    const bool known = std::any_of(m_failures.begin(), m_failures.end(), [&](const ChamberFailure& f) {
        return f.criterion == failure.criterion && (!perStep || f.column == failure.column);
    });
    if (!known)
        m_failures.push_back(failure);
}

// The earliest failure wins. At equal times the order of the Criterion enum decides, so reordering
// that enum changes what is reported.
std::optional<ChamberFailure> ChamberModule::firstFailure() const
{
    if (m_failures.empty())
        return std::nullopt;
    return *std::min_element(m_failures.begin(), m_failures.end(), [](const auto& a, const auto& b) {
        return a.elapsed != b.elapsed ? a.elapsed < b.elapsed : a.criterion < b.criterion;
    });
}

// A failure counts at once, even while the run goes on, and nothing takes it back. Pass has to
// wait for finish() and needs at least one judged step.
ChamberModule::Verdict ChamberModule::verdict() const
{
    if (!m_failures.empty())
        return Verdict::Fail;
    if (!m_finished)
        return Verdict::Running;
    return m_judgedSteps > 0 ? Verdict::Pass : Verdict::NotJudged;
}
