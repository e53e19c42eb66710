#pragma once

#include "record/PollRow.h"
#include "record/ReadingColumn.h"
#include "translations/Speech.h"
#include "trend/RunStatistics.h"
#include "trend/SoakCriteria.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

// The criteria in the order they are reported when two fail at the same poll.
enum class SoakCriterion { Band, ChannelDifference, Misses, Faults, StdDev, Duration };

// The first time one criterion failed, and what was found against what was allowed.
struct SoakFailure {
    SoakCriterion criterion = SoakCriterion::Duration;
    std::optional<ReadingColumn> column; // the reading, for the band and the noise limit
    std::chrono::milliseconds elapsed{0};
    QDateTime time;
    double found = 0.0;
};

// Judges a soak run poll by poll. Rows after the duration is reached are not judged. The band, the
// channel difference and the counts fail at the poll that breaks them; the noise limit and the
// duration are judged when the run ends (a run stopped early fails its duration). Its texts are the
// record's (the CSV's verdict lines, the summary file, kt70ctl): English whatever language a window
// speaks; a window says a failure in its own language from the typed SoakFailure.
class SoakJudge {
public:
    enum class State { Running, Passed, Failed };

    SoakJudge(SoakCriteria criteria, ReadingColumns columns);

    // False once the run has ended: the row is not judged.
    bool add(const PollRow& row);
    // Ends a run that the user stops; nothing changes when the duration already ended it.
    void stop(const QDateTime& time, std::chrono::milliseconds elapsed);

    State state() const { return m_state; }
    bool finished() const { return m_state != State::Running; }
    // The earliest failure of each criterion, in the order they happened.
    const std::vector<SoakFailure>& failures() const { return m_failures; }
    std::optional<SoakFailure> firstFailure() const;
    const RunStatistics& statistics() const { return m_stats; }
    const SoakCriteria& criteria() const { return m_criteria; }

    // "ch1 26.12 °C outside 25.00 ± 0.50 °C": the record's English.
    QString describe(const SoakFailure& failure) const;
    // The same in a voice's words: a window says it in its own language.
    static QString describe(const SoakCriteria& criteria, const SoakFailure& failure, Speech::Voice voice);
    // PASS or FAIL, the first failure with its elapsed time and timestamp, the counts.
    QStringList verdictLines() const;
    // The verdict lines, the criteria and the statistics of each reading: the run's summary file.
    QString summaryText() const;
    // run.csv -> run.summary.txt, beside the record.
    static QString summaryPathFor(const QString& csvPath);
    // Writes summaryText() whole (a new file, or one replaced in a single step).
    bool writeSummary(const QString& path, QString* error = nullptr) const;

private:
    void judgeRow(const PollRow& row);
    void judgeEnd(const QDateTime& time, std::chrono::milliseconds elapsed);
    void fail(SoakCriterion criterion, const PollRow& row, double found,
              std::optional<ReadingColumn> column = std::nullopt);
    bool hasFailed(SoakCriterion criterion, std::optional<ReadingColumn> column = std::nullopt) const;
    bool judged(const ReadingColumn& column) const;
    QString criteriaText() const;

    SoakCriteria m_criteria;
    RunStatistics m_stats;
    std::vector<SoakFailure> m_failures;
    State m_state = State::Running;
    std::chrono::milliseconds m_lastElapsed{0};
    QDateTime m_lastTime;
    QDateTime m_startTime;
};
