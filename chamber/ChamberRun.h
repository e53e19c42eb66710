#pragma once

#include "chamber/ChamberModule.h"
#include "chamber/ChamberSetup.h"
#include "chamber/ChamberStep.h"
#include "chamber/StepFinder.h"
#include "record/PollRow.h"
#include "translations/Speech.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class Clock;
struct Outcome;
class ChamberPoller;
class PollCsvWriter;
class Timer;
class TransactionEngine;

// A chamber run on one RS-485 line: scan (or take) the stations, read each module's ID, then poll every
// station's readings in turn, once per interval. A module that misses is marked silent and tried every
// second, fourth ... eighth cycle until it answers, and at most one silent module is tried per cycle,
// after the answering ones, so the others never lose more than one timeout per cycle to the silent
// ones. A try that would have to wait for the line (the module's late reply could still come) moves to
// a later cycle rather than hold the cycle. Each cycle's reference feeds the steps; at each step's end
// every module's mean error and noise over it are judged.
//
// A reference station is read last in its cycle. A cycle joins a step only when its reference is at
// the step's level, and the one before it was too (the step was open, or its hold was met): every
// reading of the cycle lies between two references at the level, so a chamber change within a cycle
// ends the step without its mixed readings.
class ChamberRun : public QObject {
    Q_OBJECT
public:
    enum class Phase { Idle, Scanning, Identifying, Polling, Finished };

    ChamberRun(TransactionEngine& engine, Clock& clock, ChamberSetup setup, QObject* parent = nullptr);
    ~ChamberRun() override;

    // Why the line cannot carry the setup's interval for n stations; nothing when it can. Before the
    // first cycle the modules' turnaround is a guess (a start is refused on it); after it, the largest
    // the first cycle showed (the run goes on, its cycles back to back).
    std::optional<QString> intervalRefusal(int stations) const;
    std::chrono::milliseconds shortestInterval(int stations) const;
    // The longest any module of the first cycle took to start its answer; nothing before it ended, or
    // when no module answered in it.
    std::optional<std::chrono::microseconds> measuredTurnaround() const { return m_measuredTurnaround; }
    static std::optional<QString> intervalRefusal(const ChamberSetup& setup, int stations);
    // Why the setup could judge nothing: a reference that is no temperature, a step band of 0 or less,
    // no hold time, a reference station that is not polled; nothing when it can judge. A scan's
    // reference station is checked when the scan ends.
    static std::optional<QString> setupRefusal(const ChamberSetup& setup);
    static std::chrono::milliseconds shortestInterval(const ChamberSetup& setup, int stations);

    void start();
    // Ends the run: the open step closes and is judged, the verdicts are final.
    void stop();
    // The user marks a chamber step from now (which turns off finding them), or ends the one open.
    void markStep();
    void endStep();

    Phase phase() const { return m_phase; }
    const ChamberSetup& setup() const { return m_setup; }
    const std::vector<ChamberModule>& modules() const { return m_modules; }
    const std::vector<ChamberStep>& steps() const { return m_steps; }
    std::optional<double> reference() const { return m_reference; }
    qint64 cycles() const { return m_cycle; }
    std::chrono::milliseconds lastCycleTime() const { return m_lastCycleTime; }
    std::chrono::milliseconds elapsed() const;
    // When polling began (the record's "started"); invalid before.
    QDateTime started() const { return m_started; }
    // What ended the run when it was not the user, count or duration: the line, the record file.
    QString failure() const { return m_failure; }
    // Why a module of a finished run that did not fail was not judged: a step needs the reference
    // within the band for the hold time, or the user's mark, and the module's readings in it.
    enum class NotJudged { NoStepFound, NoStepMarked, NoReadingInAStep };
    NotJudged notJudgedReason() const;
    // The report's English, with the band and the hold time the search used.
    static QString describe(NotJudged reason, const ChamberSetup& setup);
    // In a voice's words, with the setup's figures when figures is given (the window leaves them out).
    static QString describe(NotJudged reason, const ChamberSetup* figures, Speech::Voice voice);
    // One line per module: station, ID, PASS, FAIL or NOT JUDGED, the first failure or the reason.
    QStringList verdictLines() const;

signals:
    void phaseChanged(Phase phase);
    void modulesKnown();
    void row(const PollRow& row);
    void cycleDone();
    // The first cycle ended and showed what the modules take to answer (see measuredTurnaround()).
    void turnaroundMeasured();
    void stepsChanged();
    void finished();

private:
    struct Poll;

    void setPhase(Phase phase);
    void scanNext(int station);
    void identifyNext(std::size_t index);
    void beginPolling();
    void onTick();
    void startCycle();
    void pollNext();
    std::optional<std::size_t> probeNow();
    std::optional<std::size_t> referenceIndex() const;
    void onPolled(std::size_t index, const PollRow& row, bool answered);
    void endCycle();
    void feedSteps(std::chrono::milliseconds at);
    void openStep(std::chrono::milliseconds at, bool marked);
    void closeStep(std::chrono::milliseconds at);
    void judgeStep(const ChamberStep& step);
    void judgeCounts(ChamberModule& module, std::chrono::milliseconds at);
    void finish(const QString& failure = QString());
    // A lost line ends the run with its reason.
    bool lineGone(const Outcome& outcome);
    void noteRoundTrip(std::chrono::milliseconds roundTrip);
    static std::optional<QString> refusal(const ChamberSetup& setup, int stations,
                                          std::chrono::milliseconds shortest, const QString& basis);
    std::optional<double> referenceOf(const std::vector<std::optional<PollRow>>& cycle) const;

    TransactionEngine& m_engine;
    Clock& m_clock;
    ChamberSetup m_setup;
    std::unique_ptr<ChamberPoller> m_poller;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<PollCsvWriter> m_csv;
    std::optional<StepFinder> m_finder;
    Phase m_phase = Phase::Idle;
    std::vector<ChamberModule> m_modules;
    std::vector<ChamberStep> m_steps;
    bool m_stepOpen = false;
    std::optional<double> m_reference;
    QVector<int> m_stations;
    std::vector<std::optional<PollRow>> m_cycleRows;
    std::vector<std::size_t> m_cycleOrder;
    std::size_t m_cyclePos = 0;
    qint64 m_cycle = 0;
    quint32 m_startTick = 0;
    quint32 m_cycleStartTick = 0;
    std::chrono::milliseconds m_lastCycleTime{0};
    std::optional<std::chrono::microseconds> m_firstCycleTurnaround; // the largest so far in cycle 0
    std::optional<std::chrono::microseconds> m_measuredTurnaround;
    QDateTime m_started;
    bool m_busy = false;
    bool m_due = false;
    quint64 m_generation = 0;
    QString m_failure;
};
