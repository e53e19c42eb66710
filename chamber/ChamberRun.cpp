/*
 * Drives a chamber run from start to verdict. start() scans a station range or identifies the
 * given stations, then the timer paces cycles that poll the modules one after another, each
 * reply's callback sending the next request. Misses and faults are judged after each poll, error
 * and noise when a step closes. Callbacks remember m_generation and do nothing once it has moved
 * on. Apart from destruction, a run ends through finish(), which closes the step, settles the
 * verdicts and completes the record.
 */
#include "chamber/ChamberRun.h"

#include "base/Clock.h"
#include "base/Timer.h"
#include "chamber/ChamberPoller.h"
#include "chamber/LineCapacity.h"
#include "device/TransactionEngine.h"
#include "record/PollCsv.h"
#include "record/PollCsvWriter.h"
#include "toolkit/ReadingParams.h"

#include <cmath>
#include <limits>

namespace {

using std::chrono::milliseconds;

// Where in a cycle's order the silent module tried in it goes; which one is chosen when it is reached.
constexpr std::size_t kProbeSlot = std::numeric_limits<std::size_t>::max();

QString idText(std::optional<quint16> id)
{
    return id ? QString::number(*id) : QStringLiteral("-");
}

} // namespace

ChamberRun::ChamberRun(TransactionEngine& engine, Clock& clock, ChamberSetup setup, QObject* parent)
    : QObject(parent), m_engine(engine), m_clock(clock), m_setup(std::move(setup)),
      m_poller(std::make_unique<ChamberPoller>(engine)), m_timer(clock.createTimer())
{
    connect(m_timer.get(), &Timer::Tick, this, &ChamberRun::onTick);
}

// The generation moves first, so a callback that arrives during cancelAll() returns at its check
// instead of sending the next request. The engine belongs to the caller and is left alone when no
// run is under way.
ChamberRun::~ChamberRun()
{
    ++m_generation;
    m_timer->setEnabled(false);
    if (m_phase != Phase::Idle && m_phase != Phase::Finished)
        m_engine.cancelAll();
}

// Rests on the line settings and the polled columns alone, so it can be asked before a run exists.
milliseconds ChamberRun::shortestInterval(const ChamberSetup& setup, int stations)
{
    LineCapacity capacity{setup.line, paramsFor(setup.columns)};
    return capacity.shortestInterval(stations);
}

// Returns nothing when the interval is long enough. Equality is enough: with a shortest interval
// of 1200 ms, 1200 is accepted and 1199 refused.
std::optional<QString> ChamberRun::refusal(const ChamberSetup& setup, int stations, milliseconds shortest,
                                           const QString& basis)
{
    if (setup.interval >= shortest)
        return std::nullopt;
    return QStringLiteral("an interval of %1 ms is too short for %2 at %3 bit/s: the line carries "
                          "one cycle in %4 ms at the least%5")
        .arg(setup.interval.count())
        .arg(stations == 1 ? QStringLiteral("1 station") : QStringLiteral("%1 stations").arg(stations))
        .arg(setup.line.baud)
        .arg(shortest.count())
        .arg(basis);
}

std::optional<QString> ChamberRun::intervalRefusal(const ChamberSetup& setup, int stations)
{
    return refusal(setup, stations, shortestInterval(setup, stations), QString());
}

// Before the first cycle has been measured this gives the same answer as the static check;
// afterwards it can refuse an interval that had passed before.
std::optional<QString> ChamberRun::intervalRefusal(int stations) const
{
    if (!m_measuredTurnaround)
        return intervalRefusal(m_setup, stations);
    // The turnaround is held in microseconds, so 12500 is shown as 12.5 ms. The text quotes the
    // measured figure, while the limit is computed from that figure after withMargin().
    const QString basis = QStringLiteral(", with the %1 ms the modules took to answer in the first cycle")
                              .arg(double(m_measuredTurnaround->count()) / 1000.0, 0, 'f', 1);
    return refusal(m_setup, stations, shortestInterval(stations), basis);
}

milliseconds ChamberRun::shortestInterval(int stations) const
{
    if (!m_measuredTurnaround)
        return shortestInterval(m_setup, stations);
    LineCapacity capacity{m_setup.line, paramsFor(m_setup.columns)};
    capacity.turnaround = LineCapacity::withMargin(*m_measuredTurnaround);
    return capacity.shortestInterval(stations);
}

// Checks what can be known without the line. The reference value matters only when no reference
// station is set.
std::optional<QString> ChamberRun::setupRefusal(const ChamberSetup& setup)
{
    const ChamberReference& ref = setup.reference;
    if (!ref.station && !std::isfinite(ref.value))
        return QStringLiteral("the reference must be a temperature in °C, not %1").arg(ref.value);
    // Written as a negated comparison so that NaN is refused too; infinity is caught by the second
    // half.
    if (!(setup.stepBand > 0) || !std::isfinite(setup.stepBand))
        return QStringLiteral("the step band must be above 0 °C, not %1").arg(setup.stepBand);
    if (setup.stepHold <= milliseconds::zero())
        return QStringLiteral("the hold time must be longer than zero");
    // With a scan the stations are not known yet, so scanNext() makes this check once the scan is
    // over.
    if (ref.station && !setup.scan && !setup.stations.contains(*ref.station))
        return QStringLiteral("the reference station %1 is not among the polled stations").arg(*ref.station);
    return std::nullopt;
}

// The difference is taken modulo 2^32, so it stays right when a 32-bit tick counter wraps: a start
// at 4294967000 and a reading of 704 give 1000 ms. Past about 49.7 days the result itself starts
// again from zero.
milliseconds ChamberRun::elapsed() const
{
    return milliseconds(quint32(m_clock.tickCount() - m_startTick));
}

void ChamberRun::setPhase(Phase phase)
{
    m_phase = phase;
    emit phaseChanged(phase);
}

// Works once per object, as no path leads back to Idle. Only the turnaround and the retries of the
// engine's options are changed; the others keep their values.
void ChamberRun::start()
{
    if (m_phase != Phase::Idle)
        return;
    EngineOptions options = m_engine.options();
    options.turnaround = m_setup.turnaround;
    options.retries = 0; // a miss is the answer: the module is tried again next time
    m_engine.setOptions(options);
    // Both start times are set before the first possible finish(), which measures its elapsed time
    // from m_startTick.
    m_startTick = m_clock.tickCount();
    m_started = m_setup.now();
    if (const std::optional<QString> refusal = setupRefusal(m_setup))
        return finish(*refusal);
    if (m_setup.scan) {
        setPhase(Phase::Scanning);
        scanNext(m_setup.scan->first);
        return;
    }
    m_stations = m_setup.stations;
    for (const int s : std::as_const(m_stations))
        m_modules.emplace_back(s, m_setup.columns);
    emit modulesKnown();
    setPhase(Phase::Identifying);
    identifyNext(0);
}

// Tries one station and calls itself for the next from the callback. For a scan of 1-3 the call
// with 4 finds the range used up and ends the scan.
void ChamberRun::scanNext(int station)
{
    if (station > m_setup.scan->last) {
        if (m_modules.empty())
            return finish(
                QStringLiteral("no station %1-%2 answered").arg(m_setup.scan->first).arg(m_setup.scan->last));
        emit modulesKnown();
        // A listener may have refused what the scan found (the interval, the reference station).
        if (m_phase == Phase::Finished)
            return;
        if (const std::optional<int> ref = m_setup.reference.station; ref && !m_stations.contains(*ref))
            return finish(QStringLiteral("the reference station %1 did not answer the scan").arg(*ref));
        return beginPolling();
    }
    const quint64 generation = m_generation;
    m_poller->identify(station, [this, generation, station](const ChamberPoller::Identity& identity) {
        if (generation != m_generation)
            return;
        // lineGone() has already finished the run when it returns true, so nothing may follow but
        // a return.
        if (lineGone(identity.result))
            return;
        // A station that replied with an exception is kept as a module without an ID; a station
        // that stayed quiet is not added at all.
        if (ChamberPoller::answered(identity.result)) {
            m_stations << station;
            m_modules.emplace_back(station, m_setup.columns);
            m_modules.back().setId(identity.id);
        }
        scanNext(station + 1);
    });
}

// Reads the IDs of the given stations in order. Unlike in a scan, a station that does not answer
// stays in the list, because the user asked for it.
void ChamberRun::identifyNext(std::size_t index)
{
    if (index == m_modules.size())
        return beginPolling();
    const quint64 generation = m_generation;
    m_poller->identify(m_modules[index].station(),
                       [this, generation, index](const ChamberPoller::Identity& identity) {
                           if (generation != m_generation || lineGone(identity.result))
                               return;
                           m_modules[index].setId(identity.id);
                           // Counts as a miss in cycle 0, so the module is skipped in cycles 0 and
                           // 1 and becomes due in cycle 2.
                           if (!ChamberPoller::answered(identity.result))
                               m_modules[index].missed(0);
                           identifyNext(index + 1);
                       });
}

// The record is opened only now because its header names the modules and their IDs. If it cannot
// be opened, the run ends before the first poll.
void ChamberRun::beginPolling()
{
    if (!m_setup.csvPath.isEmpty()) {
        PollCsvHeader header;
        header.tool = m_setup.tool;
        header.port = m_setup.line.port;
        header.baud = quint32(m_setup.line.baud);
        header.framing = m_setup.line.framing();
        header.started = m_started;
        header.columns = m_setup.columns;
        header.stationColumn = true;
        QStringList ids;
        // Gives for example "1=4711 2=-", where the dash stands for an ID that was not read.
        for (const ChamberModule& m : m_modules)
            ids << QStringLiteral("%1=%2").arg(m.station()).arg(idText(m.id()));
        header.extra = {{QStringLiteral("interval"), QStringLiteral("%1 ms").arg(m_setup.interval.count())},
                        {QStringLiteral("modules"), ids.join(u' ')}};
        m_csv = std::make_unique<PollCsvWriter>();
        if (m_csv->open(m_setup.csvPath, header) != PollCsvError::None)
            return finish(m_csv->errorText());
    }
    if (m_setup.findSteps)
        m_finder.emplace(m_setup.stepBand, m_setup.stepHold);
    setPhase(Phase::Polling);
    m_timer->setInterval(int(m_setup.interval.count()));
    m_timer->setEnabled(true);
    // The first tick comes only after a full interval, so the first cycle is started by hand.
    startCycle();
}

// A tick during a cycle is remembered as a flag, not counted. With an interval of 1000 ms and a
// cycle of 2500 ms, the ticks at 1000 and 2000 lead to one new cycle at 2500, so no backlog builds
// up.
void ChamberRun::onTick()
{
    if (m_phase != Phase::Polling)
        return;
    if (m_busy)
        m_due = true;
    else
        startCycle();
}

void ChamberRun::startCycle()
{
    // The duration is looked at only between cycles; a cycle begun before the limit is polled to
    // its end.
    if (m_setup.duration && elapsed() >= *m_setup.duration)
        return finish();
    m_busy = true;
    m_due = false;
    m_cycleStartTick = m_clock.tickCount();
    // Emptied for each cycle, so a module that is not polled this time has no row and an old
    // reading cannot enter a step.
    m_cycleRows.assign(m_modules.size(), std::nullopt);
    // Every answering module, then the slot of one silent module, then the reference station, so that
    // the reference is read after every other reading of the cycle.
    const std::optional<std::size_t> reference = referenceIndex();
    m_cycleOrder.clear();
    for (std::size_t i = 0; i < m_modules.size(); ++i) {
        // Without a reference station the optional is empty and differs from every index, so no
        // module is held back.
        if (!m_modules[i].isSilent() && i != reference)
            m_cycleOrder.push_back(i);
    }
    // There is one slot however many modules are silent, so together they cost a cycle at most one
    // timeout.
    m_cycleOrder.push_back(kProbeSlot);
    // A silent reference station gets no place of its own and is tried through the probe slot like
    // the others.
    if (reference && !m_modules[*reference].isSilent())
        m_cycleOrder.push_back(*reference);
    m_cyclePos = 0;
    pollNext();
}

std::optional<std::size_t> ChamberRun::referenceIndex() const
{
    const std::optional<int> station = m_setup.reference.station;
    if (!station)
        return std::nullopt;
    for (std::size_t i = 0; i < m_modules.size(); ++i) {
        if (m_modules[i].station() == *station)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> ChamberRun::probeNow()
{
    // Of the silent modules due, the one waiting longest; one whose request would wait for the line
    // (its late reply could still come) is left for a later cycle, as that wait would hold the cycle.
    std::optional<std::size_t> probe;
    for (std::size_t i = 0; i < m_modules.size(); ++i) {
        const ChamberModule& m = m_modules[i];
        // With equal times the first module is kept. If the next tries are 12, 9 and 9 in cycle
        // 12, the second module is chosen; should it miss again, its next try moves later and the
        // third gets its turn.
        if (!m.isSilent() || !m.dueAt(m_cycle) || (probe && m.nextTry() >= m_modules[*probe].nextTry()))
            continue;
        if (m_engine.settleWait(quint8(m.station())) == milliseconds::zero())
            probe = i;
    }
    return probe;
}

// Sends the request at the current position, or ends the cycle when the order is used up.
// onPolled() moves the position on and calls this again.
void ChamberRun::pollNext()
{
    // The slot is filled when it is reached, as the settle wait has to be judged at that moment. A
    // module that missed earlier in this same cycle is silent but not yet due, so it is not asked
    // twice.
    if (m_cyclePos < m_cycleOrder.size() && m_cycleOrder[m_cyclePos] == kProbeSlot) {
        if (const std::optional<std::size_t> probe = probeNow())
            m_cycleOrder[m_cyclePos] = *probe;
        else
            ++m_cyclePos;
    }
    if (m_cyclePos == m_cycleOrder.size())
        return endCycle();
    const std::size_t index = m_cycleOrder[m_cyclePos];
    PollRow row;
    // Time and elapsed are taken before the request goes out, so a row's time does not depend on
    // how long the module took to answer.
    row.time = m_setup.now();
    row.elapsed = elapsed();
    row.station = m_modules[index].station();
    const quint64 generation = m_generation;
    m_poller->poll(row.station.value(), paramsFor(m_setup.columns),
                   [this, generation, index, row](const ChamberPoller::Sample& sample) mutable {
                       if (generation != m_generation || lineGone(sample.result))
                           return;
                       row.values = sample.values;
                       row.outcome = sample.outcome;
                       const bool answered = ChamberPoller::answered(sample.result);
                       // Only real answers of the first cycle are measured; a miss would give the
                       // timeout rather than the module's speed.
                       if (answered && m_cycle == 0)
                           noteRoundTrip(sample.result.roundTrip);
                       onPolled(index, row, answered);
                   });
}

// Keeps the longest turnaround, so the slowest module sets the figure. It stays apart from
// m_measuredTurnaround until the cycle is over, so that shortestInterval() does not use a
// half-finished measurement.
void ChamberRun::noteRoundTrip(milliseconds roundTrip)
{
    const LineCapacity capacity{m_setup.line, paramsFor(m_setup.columns)};
    const std::chrono::microseconds turnaround = capacity.turnaroundOf(roundTrip);
    if (!m_firstCycleTurnaround || turnaround > *m_firstCycleTurnaround)
        m_firstCycleTurnaround = turnaround;
}

// The row must be in the module's statistics before judgeCounts() reads the counts from them, and
// in m_cycleRows before the cycle ends, as the steps are fed from there.
void ChamberRun::onPolled(std::size_t index, const PollRow& polled, bool answered)
{
    ChamberModule& module = m_modules[index];
    module.add(polled);
    if (answered)
        module.answered();
    else
        module.missed(m_cycle);
    m_cycleRows[index] = polled;
    judgeCounts(module, polled.elapsed);
    emit row(polled);
    // A record that can no longer be written ends the run rather than leaving gaps in the file.
    if (m_csv && m_csv->write(polled) != PollCsvError::None)
        return finish(m_csv->errorText());
    ++m_cyclePos;
    pollNext();
}

// Gives the fixed value, or the reference station's reading from this cycle. It is empty when that
// station was not polled, its reading is missing or the column is not among the polled ones.
std::optional<double> ChamberRun::referenceOf(const std::vector<std::optional<PollRow>>& cycle) const
{
    const ChamberReference& ref = m_setup.reference;
    if (!ref.station)
        return ref.value;
    const auto column = std::find(m_setup.columns.begin(), m_setup.columns.end(), ref.column);
    if (column == m_setup.columns.end())
        return std::nullopt;
    for (std::size_t i = 0; i < m_modules.size(); ++i) {
        if (m_modules[i].station() == *ref.station && cycle[i])
            return cycle[i]->values[std::size_t(column - m_setup.columns.begin())];
    }
    return std::nullopt;
}

// The cycle is fed to the steps before the counter moves on and before the signals go out, so
// listeners find the new reference and step state in place.
void ChamberRun::endCycle()
{
    m_lastCycleTime = milliseconds(quint32(m_clock.tickCount() - m_cycleStartTick));
    m_reference = referenceOf(m_cycleRows);
    // The whole cycle is dated by its start, so step boundaries fall on cycle starts although the
    // readings were taken one after another.
    feedSteps(milliseconds(quint32(m_cycleStartTick - m_startTick)));
    ++m_cycle;
    // Cleared before the signal, so that a listener that stops the run does not make finish()
    // cancel requests when none is out.
    m_busy = false;
    emit cycleDone();
    // Happens once, after the first cycle. If no module answered in it there is no measurement,
    // and the interval keeps being judged by the line settings alone.
    if (m_cycle == 1 && m_firstCycleTurnaround) {
        m_measuredTurnaround = m_firstCycleTurnaround;
        emit turnaroundMeasured();
        if (m_phase == Phase::Finished) // a listener refused the interval
            return;
    }
    // The counter has already moved on: a limit of 10 polls the cycles 0 to 9 and stops when it
    // reads 10.
    if (m_setup.cycles && m_cycle >= *m_setup.cycles)
        return finish();
    // A tick came while this cycle was running, so the next one starts without waiting for
    // another.
    if (m_due)
        startCycle();
}

// Without a reference the cycle is left out altogether: it neither moves the finder nor adds
// readings to an open step.
void ChamberRun::feedSteps(milliseconds at)
{
    if (!m_reference)
        return;
    if (m_finder) {
        // The step is opened or closed before the readings are added. The cycle that starts a step
        // therefore belongs to it, and the cycle that ends one is not counted in it.
        const StepFinder::Change change = m_finder->add(at, *m_reference);
        if (change == StepFinder::Change::Started)
            openStep(at, false);
        else if (change == StepFinder::Change::Ended)
            closeStep(at);
    }
    if (!m_stepOpen)
        return;
    ChamberStep& step = m_steps.back();
    step.addReference(*m_reference);
    for (std::size_t i = 0; i < m_modules.size(); ++i) {
        // Modules that were skipped this cycle have no row. Those that were polled are added, the
        // reference station included.
        if (!m_cycleRows[i])
            continue;
        for (std::size_t c = 0; c < m_setup.columns.size(); ++c) {
            if (const std::optional<double> v = m_cycleRows[i]->values[c])
                step.add(i, c, *v, *m_reference);
        }
    }
}

// Numbers count from 1, as the size is read before the step is added. While m_stepOpen is set, the
// open step is the last in m_steps.
void ChamberRun::openStep(milliseconds at, bool marked)
{
    m_steps.emplace_back(int(m_steps.size()) + 1, at, marked, m_modules.size(), m_setup.columns.size());
    m_stepOpen = true;
    emit stepsChanged();
}

// Does nothing when no step is open, so callers need not check first. The step gets its end before
// it is judged, because judgeStep() dates the failures by that end.
void ChamberRun::closeStep(milliseconds at)
{
    if (!m_stepOpen)
        return;
    m_steps.back().close(at);
    m_stepOpen = false;
    judgeStep(m_steps.back());
    emit stepsChanged();
}

// The first mark drops the finder for the rest of the run, so found and marked steps do not cut
// into each other. The step before the mark is closed and judged here.
void ChamberRun::markStep()
{
    if (m_phase != Phase::Polling)
        return;
    m_finder.reset();
    closeStep(elapsed());
    openStep(elapsed(), true);
}

void ChamberRun::stop()
{
    finish();
}

// Closes and judges the open step without opening another; the cycles that follow belong to no
// step until one is opened again.
void ChamberRun::endStep()
{
    closeStep(elapsed());
}

// Compares each module's means and noise in the closed step with the limits. A module may fail on
// both and on several columns, as each is handed to fail() separately.
void ChamberRun::judgeStep(const ChamberStep& step)
{
    const ChamberCriteria& c = m_setup.criteria;
    for (std::size_t i = 0; i < m_modules.size(); ++i) {
        bool judged = false;
        for (std::size_t col = 0; col < m_setup.columns.size(); ++col) {
            // The board's own temperature is not a chamber reading.
            if (m_setup.columns[col].reading == ReadingColumn::Reading::ModuleTemperature)
                continue;
            // One chamber column with an error is enough for the step to count as judged, whether
            // or not any limit is set.
            judged = judged || step.error(i, col).mean().has_value();
            ChamberFailure f;
            f.step = step.number();
            f.column = m_setup.columns[col];
            f.elapsed = step.end().value_or(step.start());
            const std::optional<double> error = step.error(i, col).mean();
            // The limit itself still passes. With a limit of 0.5 a mean of -0.5 is accepted and
            // -0.62 fails, and the failure keeps the sign.
            if (c.stepError && error && std::abs(*error) > *c.stepError) {
                f.criterion = ChamberFailure::Criterion::StepError;
                f.found = *error;
                f.limit = *c.stepError;
                m_modules[i].fail(f);
            }
            // Noise is taken from the readings themselves, not from their difference to the
            // reference.
            const std::optional<double> noise = step.value(i, col).stdDev();
            if (c.maxStdDev && noise && *noise > *c.maxStdDev) {
                f.criterion = ChamberFailure::Criterion::StdDev;
                f.found = *noise;
                f.limit = *c.maxStdDev;
                m_modules[i].fail(f);
            }
        }
        if (judged)
            m_modules[i].stepJudged();
    }
}

// Runs after each poll, so the failure carries the time of the poll that broke the limit. With at
// most 3 misses allowed the fourth one fails the module; later calls change nothing, because
// fail() keeps the first.
void ChamberRun::judgeCounts(ChamberModule& module, milliseconds at)
{
    const ChamberCriteria& c = m_setup.criteria;
    const RunStatistics& s = module.statistics();
    ChamberFailure f;
    f.elapsed = at;
    if (c.maxMisses && s.misses() > *c.maxMisses) {
        f.criterion = ChamberFailure::Criterion::Misses;
        f.found = s.misses();
        f.limit = *c.maxMisses;
        module.fail(f);
    }
    if (c.maxFaults && s.faults() > *c.maxFaults) {
        f.criterion = ChamberFailure::Criterion::Faults;
        f.found = s.faults();
        f.limit = *c.maxFaults;
        module.fail(f);
    }
}

// Ends the run when the line itself is lost, as opposed to one station staying quiet. A true
// result means the run is finished and the caller must return at once.
bool ChamberRun::lineGone(const Outcome& outcome)
{
    if (!outcome.lineGone())
        return false;
    // The global describe() has to be named with ::, since the class's own describe() hides it.
    finish(::describe(outcome));
    return true;
}

// Only the first call has an effect, so a later one cannot replace the failure text or write the
// verdict twice.
void ChamberRun::finish(const QString& failure)
{
    if (m_phase == Phase::Finished)
        return;
    m_failure = failure;
    // Moved on before the cancelling, so that callbacks of cancelled requests find an old
    // generation and do not start the next poll.
    ++m_generation;
    m_timer->setEnabled(false);
    // These are the states in which a request may still be out; between cycles there is nothing to
    // cancel.
    if (m_busy || m_phase == Phase::Scanning || m_phase == Phase::Identifying)
        m_engine.cancelAll();
    m_busy = false;
    const milliseconds at = elapsed();
    // The step still open is judged too, which has to happen before the verdicts are read below.
    closeStep(at);
    for (ChamberModule& m : m_modules) {
        // Fails a module that was polled and missed every time. One that was never polled, such as
        // a module silent at identification in a run that ended before its first try, does not get
        // this failure.
        if (m.statistics().polls() > 0 && m.statistics().misses() == m.statistics().polls()) {
            ChamberFailure f;
            f.criterion = ChamberFailure::Criterion::NoAnswer;
            f.elapsed = at;
            m.fail(f);
        }
        // Must come before verdictLines(), or a module without failures would be recorded as
        // RUNNING.
        m.finish();
    }
    if (m_csv && m_csv->isOpen()) {
        QStringList lines = verdictLines();
        for (const ChamberStep& s : m_steps) {
            // A marked step may have closed without any reference reading; its mean is then
            // written as nan.
            QString line = QStringLiteral("step %1: %2 .. %3 s, reference %4 °C")
                               .arg(s.number())
                               .arg(PollCsv::formatElapsed(s.start()))
                               .arg(PollCsv::formatElapsed(s.end().value_or(at)))
                               .arg(s.reference().mean().value_or(NAN), 0, 'f', 2);
            for (std::size_t c = 0; c < m_setup.columns.size(); ++c) {
                if (const std::optional<double> spread = s.spread(c))
                    line += QStringLiteral(", %1 spread %2 °C")
                                .arg(m_setup.columns[c].name())
                                .arg(*spread, 0, 'f', 2);
            }
            lines << line;
        }
        m_csv->writeVerdict(lines);
        m_csv->close();
    }
    // The record is closed by now, so listeners to either signal can read or hash the complete
    // file.
    setPhase(Phase::Finished);
    emit finished();
}

// If there were steps, the module had no usable reading in them. If there were none, the reason
// depends on whether the run was to find steps itself.
ChamberRun::NotJudged ChamberRun::notJudgedReason() const
{
    if (!m_steps.empty())
        return NotJudged::NoReadingInAStep;
    return m_setup.findSteps ? NotJudged::NoStepFound : NotJudged::NoStepMarked;
}

QString ChamberRun::describe(NotJudged reason, const ChamberSetup& setup)
{
    return describe(reason, &setup, Speech::Voice::English);
}

// Without figures the sentence for a step not found leaves out the band and the hold time. The
// figures are used for that reason only.
QString ChamberRun::describe(NotJudged reason, const ChamberSetup* figures, Speech::Voice voice)
{
    const auto say = [voice](const char* source) { return Speech::say(voice, "ChamberRun", source); };
    switch (reason) {
    case NotJudged::NoStepFound:
        if (!figures)
            return say(QT_TRANSLATE_NOOP("ChamberRun", "未找到台阶: 参考值从未在稳定带内保持到持续时间"));
        // The hold time is turned into seconds without trailing zeros: 600000 ms gives 600 and
        // 1500 ms gives 1.5.
        return say(QT_TRANSLATE_NOOP("ChamberRun",
                                     "未找到台阶: 参考值从未在稳定带 (%1 °C) 内保持到持续时间 (%2 s)"))
            .arg(figures->stepBand, 0, 'f', 2)
            .arg(QString::number(double(figures->stepHold.count()) / 1000.0, 'g', 6));
    case NotJudged::NoStepMarked:
        return say(QT_TRANSLATE_NOOP("ChamberRun", "未标记台阶"));
    case NotJudged::NoReadingInAStep:
        break;
    }
    return say(QT_TRANSLATE_NOOP("ChamberRun", "台阶内没有读数"));
}

// Gives one line per module, such as "station 3 (ID 4711): PASS". A failed module adds its first
// failure and one that was not judged the reason, while PASS and RUNNING stand alone.
QStringList ChamberRun::verdictLines() const
{
    QStringList lines;
    for (const ChamberModule& m : m_modules) {
        QString line = QStringLiteral("station %1 (ID %2): %3")
                           .arg(m.station())
                           .arg(idText(m.id()), ChamberModule::verdictWord(m.verdict()));
        if (const std::optional<ChamberFailure> f = m.firstFailure())
            line += QStringLiteral(": ") + ::describe(*f);
        else if (m.verdict() == ChamberModule::Verdict::NotJudged)
            line += QStringLiteral(": ") + describe(notJudgedReason(), m_setup);
        lines << line;
    }
    return lines;
}
