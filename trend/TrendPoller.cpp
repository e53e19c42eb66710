/*
 * Sends one poll at a time on a rhythm of fixed slots and emits a row for each. start() sends the
 * first; pollNow() reads the module, or delivers a miss while a lost line cannot be reopened;
 * deliver() emits the row, and only then does scheduleNext() set the timer for the next slot.
 * start() and stop() raise m_generation, which marks replies of an earlier run as stale.
 */
#include "trend/TrendPoller.h"

#include "base/Timer.h"
#include "device/DeviceClient.h"
#include "device/Line.h"
#include "device/TransactionEngine.h"

#include <QPointer>

#include <algorithm>

TrendPoller::TrendPoller(Clock& clock, Line& line, quint8 station, QObject* parent)
    : QObject(parent), m_clock(clock), m_engine(std::make_unique<TransactionEngine>(line, clock)),
      m_client(std::make_unique<DeviceClient>(*m_engine, station)), m_timer(clock.createTimer())
{
    connect(m_timer.get(), &Timer::Tick, this, &TrendPoller::onTick);
    // A line can go between polls, with no request to fail: the next slot must reopen it.
    connect(&line, &Line::lost, this, [this] {
        if (m_running)
            setLost(true);
    });
}

TrendPoller::~TrendPoller() = default;

PollRow TrendPoller::rowFrom(const QVector<Param>& params, const ReadResult& result)
{
    PolledReadings polled = polledReadings(result, params);
    PollRow row;
    row.values = std::move(polled.values);
    row.outcome = polled.outcome;
    return row;
}

void TrendPoller::identify(std::function<void(std::optional<quint16>)> done)
{
    m_client->identify([done](const ReadResult& result) {
        const std::optional<Reading> id = result.find(Param::Id);
        done(result.outcome.ok() && id ? std::optional<quint16>(id->raw) : std::nullopt);
    });
}

void TrendPoller::start(QVector<Param> params, std::chrono::milliseconds interval)
{
    stop();
    m_params = std::move(params);
    m_interval = std::clamp(interval, kMinInterval, std::chrono::milliseconds(kMaxInterval));
    m_started = m_now();
    m_startTick = m_clock.tickCount();
    m_slot = 0;
    m_running = true;
    pollNow();
}

void TrendPoller::stop()
{
    // The generation and the flags change before cancelAll(), so a read callback that runs during
    // the cancelling is ignored by onRead().
    ++m_generation;
    m_running = false;
    m_busy = false;
    m_timer->setEnabled(false);
    m_engine->cancelAll();
}

std::chrono::milliseconds TrendPoller::elapsed() const
{
    // The unsigned difference stays right when the tick counter wraps: a start at 4294967000 and a
    // tick of 200 give 496 ms.
    return std::chrono::milliseconds(quint32(m_clock.tickCount() - m_startTick));
}

void TrendPoller::onTick()
{
    m_timer->setEnabled(false);
    if (m_running && !m_busy)
        pollNow();
}

void TrendPoller::pollNow()
{
    // Taken before the request goes out, so a row carries the time its poll began, however late
    // the reply comes.
    const std::chrono::milliseconds at = elapsed();
    m_busy = true;
    if (m_lost) {
        if (!m_reconnect || !m_reconnect()) {
            PollRow miss;
            miss.values.assign(std::size_t(m_params.size()), std::nullopt);
            miss.outcome = PollOutcome::NoReply;
            deliver(std::move(miss), at);
            return;
        }
        setLost(false);
    }
    const quint64 generation = m_generation;
    QPointer<TrendPoller> self(this);
    m_client->read(m_params, [self, generation, at](const ReadResult& result) {
        if (self)
            self->onRead(generation, at, result);
    });
}

void TrendPoller::onRead(quint64 generation, std::chrono::milliseconds at, const ReadResult& result)
{
    if (generation != m_generation || !m_running)
        return;
    // Marked before the row is delivered, so the next pollNow() tries to reconnect before it sends
    // anything.
    if (result.outcome.lineGone())
        setLost(true);
    deliver(rowFrom(m_params, result), at);
}

void TrendPoller::deliver(PollRow row, std::chrono::milliseconds at)
{
    row.elapsed = at;
    row.time = m_started.addMSecs(at.count());
    const quint64 generation = m_generation;
    emit polled(row);
    // A listener may have stopped the run (a soak test that has reached its verdict).
    if (generation != m_generation || !m_running)
        return;
    m_busy = false;
    scheduleNext();
}

void TrendPoller::scheduleNext()
{
    const qint64 interval = m_interval.count();
    const qint64 now = elapsed().count();
    ++m_slot;
    // Overran: the next poll goes at once and counts as the slot it falls in.
    if (m_slot * interval <= now)
        m_slot = now / interval;
    const qint64 wait = std::max<qint64>(1, m_slot * interval - now);
    m_timer->setEnabled(false);
    m_timer->setInterval(int(wait));
    m_timer->setEnabled(true);
}

void TrendPoller::setLost(bool lost)
{
    if (m_lost == lost)
        return;
    m_lost = lost;
    emit lineLostChanged(lost);
}
