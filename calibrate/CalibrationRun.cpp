/*
 * Drives one channel by a timer and asynchronous device requests. Each tick first makes sure the
 * channel's settings are known, then requests a sample, and onPolled() feeds the reply to the
 * stability window that capture() averages. apply() checks the module, writes B and then the
 * offset, and goes back to the same polling to measure the residual, ending in finishApply().
 * Replies carry the generation they were requested in, so start() and stop() cancel outstanding
 * work just by raising it.
 */
#include "calibrate/CalibrationRun.h"

#include "base/Clock.h"
#include "base/Timer.h"
#include "device/DeviceClient.h"
#include "device/Reading.h"

#include <QPointer>

#include <array>

namespace {

constexpr std::array<Param, 2> kResistance = {Param::Res1, Param::Res2};
constexpr std::array<Param, 2> kFine = {Param::Ch1Fine, Param::Ch2Fine};
constexpr std::array<Param, 2> kB = {Param::B1, Param::B2};
constexpr std::array<Param, 2> kOffset = {Param::Offset1, Param::Offset2};

// Any number other than 2 selects channel 1, so the lookups cannot leave the arrays.
std::size_t index(int channel)
{
    return channel == 2 ? 1 : 0;
}

} // namespace

Param CalibrationRun::resistanceParam(int channel)
{
    return kResistance[index(channel)];
}

Param CalibrationRun::fineParam(int channel)
{
    return kFine[index(channel)];
}

Param CalibrationRun::bParam(int channel)
{
    return kB[index(channel)];
}

Param CalibrationRun::offsetParam(int channel)
{
    return kOffset[index(channel)];
}

CalibrationRun::CalibrationRun(DeviceClient& client, Clock& clock, QObject* parent)
    : QObject(parent), m_client(client), m_clock(clock), m_poll(clock.createTimer()),
      m_now([] { return QDateTime::currentDateTime(); }), m_startTick(clock.tickCount())
{
    connect(m_poll.get(), &Timer::Tick, this, &CalibrationRun::onPollTick);
}

CalibrationRun::~CalibrationRun() = default;

void CalibrationRun::setChannel(int channel)
{
    m_channel = channel == 2 ? 2 : 1;
}

void CalibrationRun::setStability(int count, double threshold, std::chrono::milliseconds timeLimit)
{
    m_window = StabilityWindow(count, threshold, timeLimit);
    m_window.start(elapsed());
    m_timedOutSent = false;
}

void CalibrationRun::setThreshold(double celsius)
{
    m_window.setThreshold(celsius);
}

std::chrono::milliseconds CalibrationRun::elapsed() const
{
    // Unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32 ms.
    return std::chrono::milliseconds(quint32(m_clock.tickCount() - m_startTick));
}

void CalibrationRun::start()
{
    ++m_generation;
    m_polling = true;
    // A request still under way will have its reply dropped, so nothing else would clear this flag
    // and polling would stall.
    m_inFlight = false;
    m_missesInRow = 0;
    m_applying = false;
    m_remeasuring = false;
    // With no settings known, the first tick reads them before it takes any sample.
    m_settings.reset();
    m_live = Live{};
    m_poll->setEnabled(false);
    m_poll->setInterval(int(m_pollInterval.count()));
    beginPolling();
}

void CalibrationRun::stop()
{
    // This also drops the replies of a running apply(), which then ends without applied().
    ++m_generation;
    m_polling = false;
    m_inFlight = false;
    m_applying = false;
    m_remeasuring = false;
    m_poll->setEnabled(false);
}

void CalibrationRun::beginPolling()
{
    m_window.start(elapsed());
    m_timedOutSent = false;
    m_poll->setEnabled(true);
    // Polls at once instead of waiting out the first interval.
    onPollTick();
}

void CalibrationRun::readSettings(std::function<void(bool)> then)
{
    m_inFlight = true;
    QPointer<CalibrationRun> self(this);
    const quint64 generation = m_generation;
    // Kept by value so that the reply is searched for the registers requested, even if the channel
    // changes meanwhile.
    const Param b = bParam(m_channel);
    const Param offset = offsetParam(m_channel);
    m_client.read({Param::Id, offset, b}, [=](const ReadResult& r) {
        if (!self || generation != self->m_generation)
            return;
        self->m_inFlight = false;
        if (!r.outcome.ok()) {
            emit self->readFailed(r.outcome);
            return then(false);
        }
        self->m_live.moduleId = r.find(Param::Id)->raw;
        // The raw offset word is taken as signed: 0xFFFB is -5 tenths, or -0.5 degree.
        self->m_settings = ChannelSettings{r.find(b)->raw, qint16(r.find(offset)->raw)};
        emit self->settingsRead(*self->m_settings);
        then(true);
    });
}

void CalibrationRun::onPollTick()
{
    // One request at a time, and no samples between the start of apply() and the end of its
    // writes, while the registers are changing.
    if (!m_polling || m_inFlight || (m_applying && !m_remeasuring))
        return;
    // A failed settings read leaves m_settings empty, so the next tick tries again.
    if (!m_settings) {
        readSettings([](bool) {});
        return;
    }
    m_inFlight = true;
    QPointer<CalibrationRun> self(this);
    const quint64 generation = m_generation;
    m_client.read({Param::Id, resistanceParam(m_channel), fineParam(m_channel)}, [=](const ReadResult& r) {
        if (self && generation == self->m_generation)
            self->onPolled(r);
    });
}

void CalibrationRun::onPolled(const ReadResult& result)
{
    // Must be cleared before the retry below, or onPollTick() would return without asking.
    m_inFlight = false;
    const std::chrono::milliseconds now = elapsed();
    if (!result.outcome.ok()) {
        if (!countMiss(result.outcome, now)) {
            onPollTick(); // the window keeps what it had, and waits no poll interval for the next
            return;
        }
    } else {
        m_missesInRow = 0;
        const quint16 id = result.find(Param::Id)->raw;
        // Another module on the line: what the window held belongs to the one before.
        if (m_live.moduleId && *m_live.moduleId != id) {
            m_window.start(now);
            // The next tick then reads the new module's settings before sampling goes on.
            m_settings.reset();
        }
        const Reading ohms = *result.find(resistanceParam(m_channel));
        const Reading fine = *result.find(fineParam(m_channel));
        const int misses = m_live.misses;
        // Rebuilt from empty so that a fault does not leave the previous resistance and
        // temperature on show.
        m_live = Live{};
        m_live.moduleId = id;
        m_live.misses = misses;
        m_live.fault = fine.fault;
        if (fine.fault) {
            m_window.addMiss(now, true);
        } else {
            m_window.add(now, ohms.value, fine.value);
            m_live.ohms = ohms.value;
            m_live.celsius = fine.value;
        }
    }
    m_live.stdDev = m_window.stdDev();
    m_live.stable = m_window.isStable();
    m_live.filled = m_window.filled();
    m_live.count = m_window.count();
    emit sampled(m_live);

    // Tested before the time limit, so a window that settles on its last permitted poll still
    // counts as stable.
    if (m_remeasuring && m_live.stable)
        return finishApply();
    if (!m_timedOutSent && m_window.timedOut(now)) {
        // Reported once per start of the window, although polling continues and the limit stays
        // exceeded.
        m_timedOutSent = true;
        if (m_remeasuring) {
            // Both registers are already written by now: the report has written set, yet ok() is
            // false.
            m_report.refusal = CalibrationRefusal::NotStable;
            return finishApply();
        }
        emit timedOut();
    }
}

bool CalibrationRun::countMiss(const Outcome& outcome, std::chrono::milliseconds now)
{
    ++m_live.misses;
    ++m_missesInRow;
    // With a limit of 2, the first lost frame is retried quietly and the second is reported. The
    // count falls back only on a good reply, so a third miss is reported too and waits for the
    // next tick. A line that is gone is reported at once.
    if (!outcome.lineGone() && m_missesInRow < kMissesInRow)
        return false;
    m_window.addMiss(now, false);
    // The ID is kept so that the next good reply can still reveal a changed module.
    const std::optional<quint16> id = m_live.moduleId;
    const int misses = m_live.misses;
    m_live = Live{};
    m_live.moduleId = id;
    m_live.misses = misses;
    emit readFailed(outcome);
    return true;
}

std::variant<CalibrationPoint, CalibrationRefusal> CalibrationRun::capture(double referenceCelsius) const
{
    return m_window.capture(referenceCelsius, m_live.moduleId, m_now());
}

void CalibrationRun::apply(const ChannelSettings& settings, std::optional<quint16> pointsModuleId,
                           double checkReferenceCelsius)
{
    // A second call during a run is ignored and gets no applied() of its own.
    if (m_applying)
        return;
    m_applying = true;
    m_target = settings;
    m_report = ApplyReport{};
    m_report.before = m_settings.value_or(ChannelSettings{});
    m_report.checkReferenceCelsius = checkReferenceCelsius;
    QPointer<CalibrationRun> self(this);
    const quint64 generation = m_generation;
    m_client.read({Param::Id, offsetParam(m_channel), bParam(m_channel)}, [=](const ReadResult& r) {
        if (self && generation == self->m_generation)
            self->afterIdentify(r, self->m_target, pointsModuleId);
    });
}

void CalibrationRun::afterIdentify(const ReadResult& result, ChannelSettings settings,
                                   std::optional<quint16> moduleId)
{
    if (!result.outcome.ok()) {
        m_report.outcome = result.outcome;
        return finishApply();
    }
    // Replaces the provisional value from apply() with what the registers hold just before the
    // write.
    m_report.before = {result.find(bParam(m_channel))->raw, qint16(result.find(offsetParam(m_channel))->raw)};
    // Points without an ID skip this check.
    if (moduleId && result.find(Param::Id)->raw != *moduleId) {
        m_report.refusal = CalibrationRefusal::ModuleChanged;
        return finishApply();
    }
    m_target = settings;
    writeNext(0);
}

// B first: an offset that suits the new B is wrong with the old one, so it follows only a B that took.
void CalibrationRun::writeNext(int step)
{
    const bool bStep = step == 0;
    const Param param = bStep ? bParam(m_channel) : offsetParam(m_channel);
    // The offset is written in degrees, so 2 tenths go out as 0.2; B goes out as it is.
    const double value = bStep ? double(m_target.bValue) : m_target.offsetCelsius();
    QPointer<CalibrationRun> self(this);
    const quint64 generation = m_generation;
    m_client.writeAndVerify(param, value, [=](const WriteResult& w) {
        if (!self || generation != self->m_generation)
            return;
        // Recorded before the outcome is checked, so a failed verification still reports what the
        // register returned.
        if (w.readBack) {
            if (bStep)
                self->m_report.after.bValue = w.readBack->raw;
            else
                self->m_report.after.offsetTenths = qint16(w.readBack->raw);
        }
        if (!w.outcome.ok()) {
            self->m_report.outcome = w.outcome;
            return self->finishApply();
        }
        if (bStep)
            return self->writeNext(1);
        self->m_report.written = true;
        self->m_settings = self->m_report.after;
        emit self->settingsRead(self->m_report.after);
        // The channel now reads with the new values: settle again before measuring the residual.
        self->m_remeasuring = true;
        self->m_window.start(self->elapsed());
        self->m_timedOutSent = false;
        // apply() also works without start(). Polling is then switched on here for the
        // re-measurement and stays on until stop().
        if (!self->m_polling) {
            self->m_polling = true;
            self->m_poll->setInterval(int(self->m_pollInterval.count()));
            self->m_poll->setEnabled(true);
        }
    });
}

void CalibrationRun::finishApply()
{
    // Refusals and failed writes arrive here as well; they skip this block and leave the residual
    // unset. A re-measured 50.12 against a reference of 50.00 gives +0.12.
    if (m_remeasuring && m_window.isStable()) {
        const auto point = m_window.capture(m_report.checkReferenceCelsius, m_live.moduleId, m_now());
        if (const auto* p = std::get_if<CalibrationPoint>(&point); p && p->moduleCelsius) {
            m_report.checkCelsius = p->moduleCelsius;
            m_report.residualCelsius = *p->moduleCelsius - m_report.checkReferenceCelsius;
        }
    }
    // Cleared before the signal so that a listener already sees the run as idle.
    m_applying = false;
    m_remeasuring = false;
    emit applied(m_report);
}
