/*
 * Plays a serial line without a device. A successful write is logged with its virtual time and
 * turns the next script, or else the responder's answer, into timers on the clock; when one ticks,
 * its bytes join the input and readyRead() is emitted. Deliveries and losses set by a test go
 * through the same timers.
 */
#include "tests/support/FakeLine.h"

#include "tests/support/VirtualClock.h"

#include <utility>

FakeLine::FakeLine(VirtualClock& clock, QObject* parent) : Line(parent), m_clock(clock) {}

FakeLine::~FakeLine() = default;

void FakeLine::failWrites(Outcome::Kind kind, int count)
{
    m_writeFailure = kind;
    m_writeFailures = count;
}

void FakeLine::at(qint64 atMs, std::function<void()> action)
{
    auto timer = m_clock.createTimer();
    Timer* t = timer.get();
    connect(t, &Timer::Tick, this, [t, action = std::move(action)] {
        t->setEnabled(false);
        action();
    });
    // A time that is now or already past becomes 1 ms from now: atMs 40 at clock time 50 gives
    // max(1, -10) = 1.
    t->setInterval(int(std::max<qint64>(1, atMs - m_clock.now())));
    t->setEnabled(true);
    m_events.push_back(std::move(timer)); // kept until the line goes: a timer may not die in its own tick
}

void FakeLine::deliverAt(qint64 atMs, const QByteArray& bytes)
{
    at(atMs, [this, bytes] {
        // Checked on arrival, not when scheduled: bytes due while the line is closed or lost are
        // dropped, those due after a reopening still arrive.
        if (!m_open || m_lost)
            return;
        m_input.append(bytes);
        emit readyRead();
    });
}

void FakeLine::loseAt(qint64 atMs)
{
    at(atMs, [this] {
        m_lost = true;
        emit lost();
    });
}

Outcome FakeLine::open(const PortSettings& settings)
{
    if (m_openRefusal)
        return Outcome::of(*m_openRefusal);
    m_settings = settings;
    m_open = true;
    m_lost = false;
    return Outcome::of(Outcome::Kind::Ok);
}

void FakeLine::close()
{
    m_open = false;
    m_input.clear();
}

Outcome FakeLine::write(const QByteArray& bytes)
{
    if (!m_open)
        return Outcome::of(Outcome::Kind::NotOpen);
    if (m_lost)
        return Outcome::of(Outcome::Kind::PortLost);
    // A negative count is never used up, so the failure stays. A failed write is not logged and
    // takes no script.
    if (m_writeFailures != 0 && m_writeFailure != Outcome::Kind::Ok) {
        if (m_writeFailures > 0)
            --m_writeFailures;
        return Outcome::of(m_writeFailure);
    }
    m_writes.push_back({m_clock.now(), bytes});
    Script pieces;
    // An empty script is taken like any other and leaves the write unanswered, without asking the
    // responder.
    if (!m_scripts.empty()) {
        pieces = std::move(m_scripts.front());
        m_scripts.pop_front();
    } else if (responder) {
        pieces = responder(bytes);
    }
    for (const Piece& p : pieces)
        deliverAt(m_clock.now() + p.afterMs, p.bytes);
    return Outcome::of(Outcome::Kind::Ok);
}

QByteArray FakeLine::readAll()
{
    QByteArray bytes;
    bytes.swap(m_input);
    return bytes;
}

void FakeLine::discardInput()
{
    ++m_discards;
    m_discarded.append(m_input);
    m_input.clear();
    if (std::exchange(m_loseOnDiscard, false)) {
        m_lost = true;
        emit lost();
    }
}
