/*
 * Takes one module at a time through the steps of a batch as a chain of asynchronous requests:
 * each reply handler stores its part in m_unit and starts the next step, or ends the unit through
 * fail(). Both outcomes meet in finish(), which records the unit before it announces it. While no
 * module answers, the poll timer repeats the question. A handler acts only if m_generation is
 * still the number it captured, so a reply that belongs to a cancelled unit changes nothing.
 */
#include "batch/BatchRunner.h"

#include "batch/UnitRecordStore.h"

#include "device/DeviceClient.h"
#include "device/Line.h"
#include "device/LineChange.h"
#include "device/RegisterMap.h"
#include "device/TransactionEngine.h"

#include "base/Clock.h"
#include "base/Timer.h"

#include <cmath>

namespace {

// Readings are tenths; a reading exactly on the band's edge passes.
constexpr double kBandSlack = 1e-9;

// The same list serves the reading before the write and the read-back, so the unit holds both
// values even of a parameter the plan leaves alone.
QVector<Param> writableParams()
{
    QVector<Param> params;
    for (const ParamInfo& p : allParams()) {
        if (p.writable)
            params << p.param;
    }
    return params;
}

QString name(Param p)
{
    return QString::fromLatin1(info(p).name);
}

} // namespace

// The clock, line and store are held by reference and must outlive the runner; the profile is
// copied. The engine must exist before the client that is built on it.
BatchRunner::BatchRunner(Clock& clock, Line& line, const BatchProfile& profile, UnitRecordStore& store,
                         BatchContext context, Options options, QObject* parent)
    : QObject(parent), m_clock(clock), m_line(line), m_profile(profile), m_store(store),
      m_context(std::move(context)), m_options(std::move(options)), m_poll(clock.createTimer())
{
    EngineOptions engine;
    engine.retries = m_options.retries;
    m_engine = std::make_unique<TransactionEngine>(m_line, m_clock, engine);
    m_client = std::make_unique<DeviceClient>(*m_engine, m_options.factory.station);
    m_poll->setEnabled(false);
    m_poll->setInterval(int(m_options.poll.count()));
    connect(m_poll.get(), &Timer::Tick, this, &BatchRunner::onPollTick);
}

// The number goes up before the engine cancels, so a callback made during cancelAll() finds itself
// out of date and leaves the dying object alone.
BatchRunner::~BatchRunner()
{
    ++m_generation;
    m_engine->cancelAll();
}

PortSettings BatchRunner::target() const
{
    return m_profile.target(m_options.factory);
}

bool BatchRunner::setProfile(const BatchProfile& profile, const PortSettings& factory)
{
    // A unit in progress looks into m_profile at each step, and m_nextWrite is an index into its
    // plan; a swap now would mix two profiles in one record.
    if (m_running)
        return false;
    m_profile = profile;
    m_options.factory = factory;
    return true;
}

void BatchRunner::start()
{
    if (m_running || isHalted())
        return;
    m_running = true;
    ++m_generation;
    m_unit = UnitRecord{};
    m_unit.batchId = m_context.batchId;
    m_unit.time = QDateTime::currentDateTimeUtc();
    m_unit.operatorName = m_context.operatorName;
    m_unit.bench = m_context.bench;
    m_unit.profileName = m_profile.name;
    m_unit.profileHash = QString::fromLatin1(m_profile.sha256);
    m_waitStart = m_clock.tickCount();
    m_candidate = 0;
    m_nextWrite = 0;
    m_moved.reset();
    // A new module may come on a new device (an adapter plugged in again): open afresh.
    m_line.close();
    // The step is set before the question goes out, because askForModule() picks its line by
    // m_step.
    enter(BatchStep::Wait, batchLineText(m_options.factory), m_options.factory);
    askForModule();
}

void BatchRunner::cancel()
{
    if (!m_running)
        return;
    // As in the destructor, the number changes before cancelAll(). m_running is cleared before the
    // signal, so a slot may call start() at once.
    ++m_generation;
    m_poll->setEnabled(false);
    m_engine->cancelAll();
    m_running = false;
    m_step = BatchStep::Done;
    emit cancelled();
}

void BatchRunner::enter(BatchStep step, const QString& detail, std::optional<PortSettings> line)
{
    m_step = step;
    // Set before the signal, so a slot that calls stepLine() gets the line of this step and not of
    // the last one.
    m_stepLine = std::move(line);
    emit stepStarted(step, detail);
}

qint64 BatchRunner::elapsedSince(quint32 tick) const
{
    // Unsigned subtraction survives the wrap of the 32-bit tick counter: from 4294967290 to 10 it
    // gives 16 ms.
    return qint64(quint32(m_clock.tickCount() - tick));
}

void BatchRunner::openAt(const PortSettings& settings)
{
    // An open line that already has these settings is kept. The station and m_current are set even
    // when opening fails, so callers must look at isOpen() before they send.
    if (!m_line.isOpen() || !(m_line.settings() == settings)) {
        m_line.close();
        m_line.open(settings);
    }
    m_current = settings;
    m_client->setStation(settings.station);
}

// The factory line first; with detect, every PC rate at the factory station, and the profile's own line
// (a module configured before and tested again).
QVector<PortSettings> BatchRunner::waitCandidates() const
{
    QVector<PortSettings> list{m_options.factory};
    if (!m_profile.factory.detect)
        return list;
    list << target();
    for (int baud : kPcBaudRates) {
        PortSettings s = m_options.factory;
        s.baud = baud;
        // The factory rate is already first in the list and is not asked a second time in the same
        // round.
        if (!list.contains(s))
            list << s;
    }
    return list;
}

void BatchRunner::askForModule()
{
    const QVector<PortSettings> candidates = waitCandidates();
    // m_candidate only counts up during a wait and the remainder brings it round: with 3
    // candidates, count 3 asks the first again. After a restart only the target line is asked.
    const PortSettings at =
        m_step == BatchStep::Restart ? target() : candidates[m_candidate % candidates.size()];
    openAt(at);
    // With the port not open there is nothing to ask; the next tick tries the same candidate
    // again, since m_candidate has not moved.
    if (!m_line.isOpen()) {
        m_poll->setEnabled(true);
        return;
    }
    const quint64 generation = m_generation;
    m_client->identify([this, generation](const ReadResult& r) {
        if (generation == m_generation)
            onIdentified(r);
    });
}

void BatchRunner::onPollTick()
{
    // Each tick asks one question and stops the timer; it is armed again only when that question
    // has failed, so questions do not overlap however slow the reply is.
    m_poll->setEnabled(false);
    askForModule();
}

void BatchRunner::onIdentified(const ReadResult& result)
{
    const bool restarting = m_step == BatchStep::Restart;
    if (result.outcome.ok()) {
        const quint16 id = result.readings.first().raw;
        if (restarting) {
            // Someone may have plugged in another module during the power cycle. Its values would
            // otherwise be read back into the record of the first.
            if (m_unit.moduleId != id) {
                UnitFailure other;
                other.kind = UnitFailure::Kind::AnotherModule;
                other.otherId = id;
                return fail(BatchStep::Restart, other);
            }
            return readBack();
        }
        m_unit.moduleId = id;
        // Asked before this unit is recorded in finish(), so the unit does not count as its own
        // duplicate.
        m_unit.duplicate = m_store.seenBefore(id);
        enter(BatchStep::Identify,
              plainText(Param::Id, id) + (m_unit.duplicate ? QStringLiteral(" (seen before)") : QString()));
        return readBefore();
    }
    // A limit of 0 never ends the wait. The time is compared only after a failed question, so the
    // wait can last somewhat longer than the limit.
    const std::chrono::milliseconds limit = restarting ? m_options.restartLimit : m_options.waitLimit;
    if (limit.count() > 0 && elapsedSince(m_waitStart) >= limit.count()) {
        UnitFailure none;
        none.kind = UnitFailure::Kind::NoModule;
        none.line = restarting ? target() : m_options.factory;
        none.limitSeconds = double(limit.count()) / 1000.0;
        none.outcome = result.outcome;
        return fail(m_step, none);
    }
    // Closing makes openAt() open the port anew on the next tick, even with unchanged settings.
    if (result.outcome.kind == Outcome::Kind::PortLost || result.outcome.kind == Outcome::Kind::NotOpen)
        m_line.close();
    ++m_candidate;
    m_poll->setEnabled(true);
}

void BatchRunner::readBefore()
{
    enter(BatchStep::ReadBefore);
    const quint64 generation = m_generation;
    m_client->read(writableParams(), [this, generation](const ReadResult& r) {
        if (generation != m_generation)
            return;
        if (!r.outcome.ok())
            return fail(BatchStep::ReadBefore, UnitFailure::request(r.outcome));
        // One entry for each value read, with the written and read-back values still empty;
        // onWritten() and readBack() look these entries up and fill them in.
        for (const Reading& reading : r.readings)
            m_unit.values.push_back({reading.param, reading.value, std::nullopt, std::nullopt});
        writeNext();
    });
}

// With line settings that apply after a restart, the module keeps talking on its old line until then.
bool BatchRunner::deferred(Param param) const
{
    return m_profile.applyAfterRestart && info(param).changesLine;
}

void BatchRunner::writeNext()
{
    // Reached again after each acknowledged write, and at once for an empty plan. A restart is
    // waited for only if the plan has line settings that the module has yet to apply.
    if (m_nextWrite >= m_profile.plan.writes.size()) {
        if (m_profile.applyAfterRestart && m_profile.changesLine())
            return waitForRestart();
        return readBack();
    }
    const PlannedWrite& w = m_profile.plan.writes[m_nextWrite];
    enter(BatchStep::Write, QStringLiteral("%1 = %2").arg(name(w.param), plainText(w.param, w.raw)));
    const quint64 generation = m_generation;
    m_client->write(w.param, w.value, [this, generation](const WriteResult& r) {
        if (generation == m_generation)
            onWritten(r);
    });
}

// A module silent after it acknowledged a new station or rate is said to be so, where it was looked for.
UnitFailure BatchRunner::requestFailure(const Outcome& outcome) const
{
    // Only silence after a move gets the special kind. If the module took station 7 and the next
    // request has no reply, the failure names that write and the line it was sent on; other
    // outcomes keep their own kind.
    if (!m_moved || outcome.kind != Outcome::Kind::NoReply)
        return UnitFailure::request(outcome);
    UnitFailure silent = UnitFailure::request(outcome);
    silent.kind = UnitFailure::Kind::SilentAfterMove;
    silent.moved = m_moved->param;
    silent.movedRaw = m_moved->raw;
    silent.line = m_current;
    return silent;
}

void BatchRunner::onWritten(const WriteResult& result)
{
    if (!result.outcome.ok())
        return fail(BatchStep::Write, requestFailure(result.outcome));
    // The index moves on only after the acknowledgement, so a failed write leaves it at the
    // refused parameter. The reference stays valid because setProfile() is refused while the unit
    // runs.
    const PlannedWrite& w = m_profile.plan.writes[m_nextWrite++];
    // Written only once the module has acknowledged it: a unit that failed half-way lists what it took.
    if (UnitValue* v = m_unit.value(w.param))
        v->written = w.value;
    if (info(w.param).changesLine && !deferred(w.param)) {
        const PortSettings moved = settingsAfterWrite(m_current, w.param, w.raw);
        // Writing the rate or station the module already has moves nothing, so later silence is
        // not blamed on this write.
        if (moved == m_current)
            return writeNext();
        m_moved = w;
        if (w.param != Param::Address)
            enter(BatchStep::Follow, batchLineText(moved), moved);
        // The next request must go out on the new settings, as the module no longer listens on the
        // old ones. A new address changes only the station, so no Follow step is announced for it.
        openAt(moved);
        if (!m_line.isOpen()) {
            UnitFailure reopen;
            reopen.kind = UnitFailure::Kind::CannotReopen;
            reopen.line = moved;
            return fail(BatchStep::Follow, reopen);
        }
    }
    writeNext();
}

void BatchRunner::waitForRestart()
{
    enter(
        BatchStep::Restart,
        QStringLiteral("(power the module off and on now) waiting for it at %1").arg(batchLineText(target())),
        target());
    // The restart limit counts from here and not from the start of the unit. The first question
    // waits for a tick, which gives the operator time to cut the power.
    m_waitStart = m_clock.tickCount();
    m_line.close();
    m_poll->setEnabled(true);
}

void BatchRunner::readBack()
{
    enter(BatchStep::ReadBack, batchLineText(m_current), m_current);
    const quint64 generation = m_generation;
    m_client->read(writableParams(), [this, generation](const ReadResult& r) {
        if (generation != m_generation)
            return;
        if (!r.outcome.ok())
            return fail(BatchStep::ReadBack, requestFailure(r.outcome));
        // Everything read is stored before anything is compared, so a unit that fails on the first
        // difference still records all its read-back values.
        for (const Reading& reading : r.readings) {
            if (UnitValue* v = m_unit.value(reading.param))
                v->readBack = reading.value;
        }
        for (const PlannedWrite& w : m_profile.plan.writes) {
            const std::optional<Reading> back = r.find(w.param);
            // Raw values are compared, so rounding in the scaled numbers cannot look like a
            // difference.
            if (back && back->raw != w.raw) {
                Outcome differs = Outcome::of(Outcome::Kind::ReadBackDiffers);
                differs.param = w.param;
                differs.value = w.value;
                differs.readBack = back->value;
                return fail(BatchStep::ReadBack, UnitFailure::request(differs));
            }
        }
        quickCheck();
    });
}

void BatchRunner::quickCheck()
{
    if (m_profile.checks.isEmpty())
        return finish();
    enter(BatchStep::Check);
    QVector<Param> params;
    for (const QuickCheck& c : m_profile.checks)
        params << c.param;
    const quint64 generation = m_generation;
    m_client->read(params, [this, generation](const ReadResult& r) {
        if (generation != m_generation)
            return;
        if (!r.outcome.ok())
            return fail(BatchStep::Check, UnitFailure::request(r.outcome));
        // A fault does not end the loop: the remaining checks are still judged and stored, and
        // only the first fault becomes the unit's reason.
        std::optional<UnitFailure> firstFault;
        for (const QuickCheck& c : m_profile.checks) {
            CheckResult result{c.param, c.reference, c.band, std::nullopt, false};
            const std::optional<Reading> reading = r.find(c.param);
            if (reading && !reading->fault) {
                result.measured = reading->value;
                // With reference 0.3 and band 0.1, a reading of 0.4 differs by slightly more than
                // 0.1 in binary; the slack lets it pass, while 0.5 still fails.
                result.pass = std::abs(reading->value - c.reference) <= c.band + kBandSlack;
            }
            m_unit.checks.push_back(result);
            if (!result.pass && !firstFault) {
                firstFault = UnitFailure{};
                // No measured value means the reading was faulty or absent, which is told apart
                // from a good reading outside the band.
                firstFault->kind =
                    result.measured ? UnitFailure::Kind::OutsideBand : UnitFailure::Kind::SensorFault;
                firstFault->param = c.param;
                firstFault->measured = result.measured.value_or(0);
                firstFault->reference = c.reference;
                firstFault->band = c.band;
            }
        }
        if (firstFault)
            return fail(BatchStep::Check, *firstFault);
        finish();
    });
}

// The reason must be filled in before finish(), which takes a unit with an empty reason as passed.
void BatchRunner::fail(BatchStep step, const UnitFailure& failure)
{
    m_unit.pass = false;
    m_unit.failedStep = step;
    m_unit.failure = failure;
    m_unit.reason = englishText(failure);
    finish();
}

void BatchRunner::finish()
{
    if (m_unit.reason.isEmpty()) {
        m_unit.pass = true;
        m_unit.failedStep = BatchStep::Done;
    }
    m_poll->setEnabled(false);
    enter(BatchStep::Record);
    // A unit that cannot be stored does not count as passed, whatever its checks said. Setting
    // m_haltReason is what makes start() refuse from now on.
    if (!m_store.record(m_unit)) {
        m_unit.pass = false;
        m_unit.failedStep = BatchStep::Record;
        m_unit.reason = QStringLiteral("not recorded: %1").arg(m_store.error());
        m_haltReason = QStringLiteral("a unit could not be recorded (%1); no further module is touched "
                                      "until the record can take units")
                           .arg(m_store.error());
    }
    // The runner is idle again before the signal, so a slot may start the next unit. The signal
    // passes m_unit itself, which start() clears, so a receiver that keeps the unit needs a copy.
    m_running = false;
    m_step = BatchStep::Done;
    emit unitFinished(m_unit);
}
