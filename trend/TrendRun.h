#pragma once

#include "base/Clock.h"
#include "device/PortSettings.h"
#include "record/PollCsvWriter.h"
#include "record/PollRow.h"
#include "record/ReadingColumn.h"
#include "toolkit/PlotDecimator.h"
#include "trend/RunStatistics.h"
#include "trend/SoakCriteria.h"
#include "trend/SoakJudge.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Line;
class LineLender;
class TrendPoller;

// What a run polls, how often, where it records and what it must show.
struct TrendRunSetup {
    ReadingColumns columns;
    std::chrono::milliseconds interval{1000};
    bool record = true;
    QString path;   // empty: the default name (date and module ID) in folder
    QString folder; // empty: the user's documents folder
    std::optional<SoakCriteria> soak;
};

// One trend run on a borrowed line: it asks the module's ID, opens the record (refusing to start when the
// file cannot take it), then polls and feeds every row to the record, the statistics, the soak judge and
// one plot decimator per reading. A soak run ends by itself at its verdict, which goes as the last lines
// of the record and into a summary file beside it. The line is given back whenever the run ends.
class TrendRun : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Starting, Polling, Ended };
    // Buckets of the whole-run plot: a few points per pixel of a wide plot, and no more, for what it
    // costs to draw.
    static constexpr int kPlotBuckets = 512;

    TrendRun(Clock& clock, LineLender& lender, QObject* parent = nullptr);
    ~TrendRun() override;

    void setNow(std::function<QDateTime()> now);

    // Borrows the line and starts; refused() says why it could not.
    void start(const TrendRunSetup& setup);
    // Ends the run: a soak run not yet judged is judged now (and fails its duration).
    void stop();

    State state() const { return m_state; }
    bool active() const { return m_state == State::Starting || m_state == State::Polling; }
    const TrendRunSetup& setup() const { return m_setup; }
    QString recordPath() const { return m_recordPath; }
    std::optional<quint16> moduleId() const { return m_moduleId; }
    QDateTime started() const { return m_started; }
    const RunStatistics* statistics() const { return m_stats.get(); }
    const SoakJudge* judge() const { return m_judge.get(); }
    const PlotDecimator& plot(std::size_t column) const { return m_plots[column]; }
    std::chrono::milliseconds lastElapsed() const { return m_lastElapsed; }
    bool lineLost() const;
    // The lender's port, line settings and station.
    PortSettings lineSettings() const;

    // The record a run would write by default for this module.
    static QString defaultPath(const QString& folder, QDate date, std::optional<quint16> moduleId);

signals:
    // Polling has begun; recordPath is empty when the run does not record.
    void pollingStarted(const QString& recordPath);
    // The run could not start: no port, columns or criteria that do not fit, a file that cannot be written.
    void refused(const QString& why);
    void polled(const PollRow& row);
    // Writing the record failed part way (disk full, device gone); polling goes on.
    void recordFailed(const QString& why);
    void lineLostChanged(bool lost);
    // A soak run reached its verdict.
    void judged();
    void ended();

private:
    void onIdentified(std::optional<quint16> id);
    void onPolled(const PollRow& row);
    bool openRecord(QString* why);
    void finishSoak();
    void end();
    void release();
    QString framingText() const;

    Clock& m_clock;
    LineLender& m_lender;
    std::function<QDateTime()> m_now = &QDateTime::currentDateTime;
    TrendRunSetup m_setup;
    State m_state = State::Idle;
    Line* m_line = nullptr;
    std::unique_ptr<TrendPoller> m_poller;
    PollCsvWriter m_writer;
    QString m_recordPath;
    std::optional<quint16> m_moduleId;
    QDateTime m_started;
    std::unique_ptr<RunStatistics> m_stats;
    std::unique_ptr<SoakJudge> m_judge;
    std::vector<PlotDecimator> m_plots;
    std::chrono::milliseconds m_lastElapsed{0};
    quint64 m_generation = 0;
};
