/*
 * Judges a run against its SoakCriteria and puts the result into words. add() gives each row to
 * the statistics and then to judgeRow(), which checks the limits a single poll can break; when the
 * duration is reached, or stop() is called, judgeEnd() checks the noise limit and the duration and
 * settles the state. Breaches go through fail(), which keeps the first one per criterion and
 * column. The text methods only read that list and the statistics.
 */
#include "trend/SoakJudge.h"

#include "fileio/OutputFile.h"

#include "record/PollCsv.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

QString degrees(double v, int decimals = 2)
{
    return QString::number(v, 'f', decimals) + QStringLiteral(" °C");
}

// A statistic that has no value shows as "-", so it cannot be mistaken for a measured zero.
QString optionalNumber(std::optional<double> v, int decimals)
{
    return v ? QString::number(*v, 'f', decimals) : QStringLiteral("-");
}

} // namespace

SoakJudge::SoakJudge(SoakCriteria criteria, ReadingColumns columns)
    : m_criteria(std::move(criteria)), m_stats(std::move(columns))
{
}

bool SoakJudge::add(const PollRow& row)
{
    if (finished())
        return false;
    if (!m_startTime.isValid())
        m_startTime = row.time;
    // The statistics come first because judgeRow() compares their running counts: with two misses
    // allowed, the third miss fails at its own poll and not one poll later.
    m_stats.add(row);
    m_lastElapsed = row.elapsed;
    m_lastTime = row.time;
    judgeRow(row);
    // The row that reaches the duration is still part of the run. With a duration of 3600 s and a
    // poll each second, the row at 3600 s is judged and then ends the run; the next add() returns
    // false.
    if (row.elapsed >= m_criteria.duration)
        judgeEnd(row.time, row.elapsed);
    return true;
}

void SoakJudge::stop(const QDateTime& time, std::chrono::milliseconds elapsed)
{
    if (!finished())
        judgeEnd(time, elapsed);
}

bool SoakJudge::judged(const ReadingColumn& column) const
{
    return column.reading == ReadingColumn::Reading::Ch1 || column.reading == ReadingColumn::Reading::Ch2;
}

void SoakJudge::judgeRow(const PollRow& row)
{
    const ReadingColumns& columns = m_stats.columns();
    if (m_criteria.band) {
        // The second bound covers a row with fewer values than columns. An empty cell is skipped,
        // so a missed poll counts as a miss but does not break the band.
        for (std::size_t i = 0; i < columns.size() && i < row.values.size(); ++i) {
            const std::optional<double>& v = row.values[i];
            // The small margin lets a reading exactly on the limit pass despite binary rounding:
            // 25.3 - 25.0 comes out slightly above 0.3, and without the margin would fail a
            // tolerance of 0.3.
            if (judged(columns[i]) && v &&
                std::abs(*v - m_criteria.band->reference) > m_criteria.band->tolerance + 1e-9)
                fail(SoakCriterion::Band, row, *v, columns[i]);
        }
    }
    if (m_criteria.channelsWithin) {
        std::optional<double> ch1;
        std::optional<double> ch2;
        for (std::size_t i = 0; i < columns.size() && i < row.values.size(); ++i) {
            if (columns[i].reading == ReadingColumn::Reading::Ch1 && !ch1)
                ch1 = row.values[i];
            else if (columns[i].reading == ReadingColumn::Reading::Ch2 && !ch2)
                ch2 = row.values[i];
        }
        // A poll lacking either channel is not compared. The size of the difference is judged but
        // its sign is kept: 25.10 and 25.50 with 0.30 allowed fail with -0.40 as the value found.
        if (ch1 && ch2 && std::abs(*ch1 - *ch2) > *m_criteria.channelsWithin + 1e-9)
            fail(SoakCriterion::ChannelDifference, row, *ch1 - *ch2);
    }
    // The counts never fall, so once over the limit this is true at each later poll as well;
    // fail() drops the repeats. A limit of 0 fails at the first miss.
    if (m_criteria.maxMisses && m_stats.misses() > *m_criteria.maxMisses)
        fail(SoakCriterion::Misses, row, m_stats.misses());
    if (m_criteria.maxFaults && m_stats.faults() > *m_criteria.maxFaults)
        fail(SoakCriterion::Faults, row, m_stats.faults());
}

void SoakJudge::judgeEnd(const QDateTime& time, std::chrono::milliseconds elapsed)
{
    // fail() takes only the time and the elapsed time from its row, so a row without values is
    // enough for the checks made at the end.
    PollRow end;
    end.time = time;
    end.elapsed = elapsed;
    if (m_criteria.maxStdDev) {
        for (std::size_t i = 0; i < m_stats.columns().size(); ++i) {
            const std::optional<double> sd = m_stats.reading(i).stdDev();
            if (judged(m_stats.columns()[i]) && sd && *sd > *m_criteria.maxStdDev + 1e-12)
                fail(SoakCriterion::StdDev, end, *sd, m_stats.columns()[i]);
        }
    }
    if (elapsed < m_criteria.duration)
        fail(SoakCriterion::Duration, end, std::chrono::duration<double>(elapsed).count());
    // Set last, from the failures of the whole run: a limit broken earlier does not end the run,
    // which goes on gathering statistics until here.
    m_state = m_failures.empty() ? State::Passed : State::Failed;
}

void SoakJudge::fail(SoakCriterion criterion, const PollRow& row, double found,
                     std::optional<ReadingColumn> column)
{
    // The column is part of the key, so CH1 and CH2 can each fail the band once. A later breach of
    // the same pair is dropped even if it is larger.
    if (hasFailed(criterion, column))
        return;
    m_failures.push_back({criterion, column, row.elapsed, row.time, found});
}

bool SoakJudge::hasFailed(SoakCriterion criterion, std::optional<ReadingColumn> column) const
{
    return std::any_of(m_failures.begin(), m_failures.end(),
                       [&](const SoakFailure& f) { return f.criterion == criterion && f.column == column; });
}

std::optional<SoakFailure> SoakJudge::firstFailure() const
{
    // Between two failures at the same elapsed time the order of the enum decides, so a band
    // failure goes before a miss. If both channels leave the band at one poll, the one recorded
    // first, by column order, is returned.
    if (m_failures.empty())
        return std::nullopt;
    // Failures are recorded in time order; within one poll, in the order of SoakCriterion.
    return *std::min_element(
        m_failures.begin(), m_failures.end(), [](const SoakFailure& a, const SoakFailure& b) {
            return a.elapsed != b.elapsed ? a.elapsed < b.elapsed : a.criterion < b.criterion;
        });
}

QString SoakJudge::describe(const SoakFailure& f) const
{
    return describe(m_criteria, f, Speech::Voice::English);
}

// The criteria must be the ones the failure was judged by: each case reads its own limit without
// checking that it is set. QT_TRANSLATE_NOOP only marks the source texts for the translation
// tools; the lookup happens in say(), by voice.
QString SoakJudge::describe(const SoakCriteria& c, const SoakFailure& f, Speech::Voice voice)
{
    const auto say = [voice](const char* source) { return Speech::say(voice, "SoakFailure", source); };
    const QString reading = f.column ? f.column->name() : QString();
    switch (f.criterion) {
    case SoakCriterion::Band:
        return say(QT_TRANSLATE_NOOP("SoakFailure", "%1 %2 超出 %3 ± %4"))
            .arg(reading, degrees(f.found), QString::number(c.band->reference, 'f', 2),
                 degrees(c.band->tolerance));
    case SoakCriterion::ChannelDifference:
        return say(QT_TRANSLATE_NOOP("SoakFailure", "CH1 - CH2 = %1, 相差超过 %2"))
            .arg(degrees(f.found), degrees(*c.channelsWithin));
    case SoakCriterion::Misses:
        return say(QT_TRANSLATE_NOOP("SoakFailure", "漏读 %1 次, 最多允许 %2 次"))
            .arg(int(f.found))
            .arg(*c.maxMisses);
    case SoakCriterion::Faults:
        return say(QT_TRANSLATE_NOOP("SoakFailure", "%1 次读到传感器故障, 最多允许 %2 次"))
            .arg(int(f.found))
            .arg(*c.maxFaults);
    case SoakCriterion::StdDev:
        return say(QT_TRANSLATE_NOOP("SoakFailure", "%1 标准差 %2, 超过 %3"))
            .arg(reading, degrees(f.found, 3), degrees(*c.maxStdDev, 3));
    case SoakCriterion::Duration:
        return say(QT_TRANSLATE_NOOP("SoakFailure", "运行 %1 s 后停止 (应为 %2 s)"))
            .arg(PollCsv::formatElapsed(f.elapsed), PollCsv::formatElapsed(c.duration));
    }
    return QString();
}

QStringList SoakJudge::verdictLines() const
{
    QStringList lines;
    const std::optional<SoakFailure> first = firstFailure();
    // The lines can also be asked for during a run: the first is then RUNNING, and a limit already
    // broken is reported before the verdict is settled.
    if (m_state == State::Running)
        lines.append(QStringLiteral("RUNNING"));
    else
        lines.append(m_state == State::Passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
    if (first) {
        lines.append(QStringLiteral("first failed: %1 at %2 s (%3)")
                         .arg(describe(*first), PollCsv::formatElapsed(first->elapsed),
                              PollCsv::formatTime(first->time)));
    }
    lines.append(QStringLiteral("polls %1, misses %2, faults %3, run %4 s")
                     .arg(m_stats.polls())
                     .arg(m_stats.misses())
                     .arg(m_stats.faults())
                     .arg(PollCsv::formatElapsed(m_lastElapsed)));
    return lines;
}

QString SoakJudge::criteriaText() const
{
    QStringList parts{QStringLiteral("duration %1 s").arg(PollCsv::formatElapsed(m_criteria.duration))};
    if (m_criteria.band)
        parts.append(QStringLiteral("band %1 ± %2")
                         .arg(QString::number(m_criteria.band->reference, 'f', 2),
                              degrees(m_criteria.band->tolerance)));
    if (m_criteria.channelsWithin)
        parts.append(QStringLiteral("channels within %1").arg(degrees(*m_criteria.channelsWithin)));
    if (m_criteria.maxMisses)
        parts.append(QStringLiteral("misses at most %1").arg(*m_criteria.maxMisses));
    if (m_criteria.maxFaults)
        parts.append(QStringLiteral("faults at most %1").arg(*m_criteria.maxFaults));
    if (m_criteria.maxStdDev)
        parts.append(QStringLiteral("standard deviation at most %1").arg(degrees(*m_criteria.maxStdDev, 3)));
    return parts.join(QStringLiteral("; "));
}

QString SoakJudge::summaryText() const
{
    QStringList lines = verdictLines();
    for (const SoakFailure& f : m_failures)
        lines.append(
            QStringLiteral("failed: %1 at %2 s").arg(describe(f), PollCsv::formatElapsed(f.elapsed)));
    if (m_startTime.isValid())
        lines.append(QStringLiteral("started %1, last poll %2")
                         .arg(PollCsv::formatTime(m_startTime), PollCsv::formatTime(m_lastTime)));
    lines.append(QStringLiteral("criteria: %1").arg(criteriaText()));
    for (std::size_t i = 0; i < m_stats.columns().size(); ++i) {
        const RunningStats& s = m_stats.reading(i);
        // Mean, deviation and drift get one decimal more than the reading itself, so a column with
        // two decimals shows its mean with three. Min and max are readings and keep the column's
        // own precision.
        const int d = m_stats.columns()[i].decimals();
        lines.append(QStringLiteral("%1: mean %2, min %3, max %4, sd %5, drift %6 /h, misses %7, faults %8")
                         .arg(m_stats.columns()[i].name(), optionalNumber(s.mean(), d + 1),
                              optionalNumber(s.min(), d), optionalNumber(s.max(), d),
                              optionalNumber(s.stdDev(), d + 1),
                              optionalNumber(m_stats.driftPerHour(i), d + 1))
                         .arg(s.misses())
                         .arg(s.faults()));
    }
    if (const ChannelDifference* diff = m_stats.difference()) {
        lines.append(QStringLiteral("CH1 - CH2: mean %1, sd %2, largest %3")
                         .arg(optionalNumber(diff->stats().mean(), 3),
                              optionalNumber(diff->stats().stdDev(), 3), optionalNumber(diff->maxAbs(), 3)));
    }
    return lines.join(u'\n') + u'\n';
}

QString SoakJudge::summaryPathFor(const QString& csvPath)
{
    // Only a csv ending, in either case, is dropped, and inner dots stay: run.2.csv gives
    // run.2.summary.txt, while log.txt gives log.txt.summary.txt.
    const QFileInfo info(csvPath);
    const QString base = info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
                             ? info.completeBaseName()
                             : info.fileName();
    return info.dir().filePath(base + QStringLiteral(".summary.txt"));
}

bool SoakJudge::writeSummary(const QString& path, QString* error) const
{
    return OutputFile::save(path, summaryText().toUtf8(), error);
}
