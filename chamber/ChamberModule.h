#pragma once

#include "chamber/ChamberFailure.h"
#include "record/PollRow.h"
#include "record/ReadingColumn.h"
#include "toolkit/PlotDecimator.h"
#include "trend/RunStatistics.h"

#include <optional>
#include <vector>

// One module of a chamber run: its station and ID, its statistics and plot series, whether it has
// fallen silent (and when to try it again), and its verdict so far.
class ChamberModule {
public:
    // A module passes only on a step judged for it: a run that ends before a step could be judged
    // leaves it NotJudged, never Pass.
    enum class Verdict { Running, Pass, Fail, NotJudged };
    // A silent module is tried every second cycle, then every fourth ... up to this many.
    static constexpr int kMaxBackoff = 8;

    ChamberModule(int station, const ReadingColumns& columns);

    int station() const { return m_station; }
    std::optional<quint16> id() const { return m_id; }
    void setId(std::optional<quint16> id) { m_id = id; }

    void add(const PollRow& row);
    const RunStatistics& statistics() const { return m_stats; }
    const PlotDecimator& plot(std::size_t column) const { return m_plots[column]; }
    std::optional<double> last(std::size_t column) const { return m_last[column]; }

    // Back-off: a miss marks the module silent; an answer takes the mark away.
    bool isSilent() const { return m_silent; }
    bool dueAt(qint64 cycle) const { return !m_silent || cycle >= m_nextTry; }
    qint64 nextTry() const { return m_nextTry; }
    void answered();
    void missed(qint64 cycle);

    // The first failure of a criterion (per reading, for the per-step ones) is kept.
    void fail(const ChamberFailure& failure);
    bool hasFailed(ChamberFailure::Criterion criterion) const;
    const std::vector<ChamberFailure>& failures() const { return m_failures; }
    std::optional<ChamberFailure> firstFailure() const;
    Verdict verdict() const;
    // The verdict's word in records, tables and the history: PASS, FAIL, NOT JUDGED, RUNNING.
    static QString verdictWord(Verdict verdict);
    void finish() { m_finished = true; }
    // A step closed with readings of this module against the reference, whatever it found.
    void stepJudged() { ++m_judgedSteps; }
    int judgedSteps() const { return m_judgedSteps; }

private:
    int m_station;
    std::optional<quint16> m_id;
    RunStatistics m_stats;
    std::vector<PlotDecimator> m_plots;
    std::vector<std::optional<double>> m_last;
    bool m_silent = false;
    int m_backoff = 1;
    qint64 m_nextTry = 0;
    std::vector<ChamberFailure> m_failures;
    bool m_finished = false;
    int m_judgedSteps = 0;
};
