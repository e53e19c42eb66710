/*
 * Answers each written request from a callback and delivers the reply on the virtual clock, after
 * the time both frames take on the wire plus a fixed turnaround. write() parks the reply in
 * m_pending, onTick() moves it to m_input and signals it, and readAll() hands it over once. A
 * further write before the tick replaces the parked reply.
 */
#include "bench/BusLine.h"

#include "tests/support/VirtualClock.h"

namespace {

constexpr int kTurnaroundMs = 3;

} // namespace

BusLine::BusLine(VirtualClock& clock, Answer answer)
    : m_answer(std::move(answer)), m_timer(clock.createTimer())
{
    connect(m_timer.get(), &Timer::Tick, this, &BusLine::onTick);
}

BusLine::~BusLine() = default;

Outcome BusLine::open(const PortSettings& settings)
{
    m_settings = settings;
    m_open = true;
    return Outcome::of(Outcome::Kind::Ok);
}

Outcome BusLine::write(const QByteArray& bytes)
{
    if (!m_open)
        return Outcome::of(Outcome::Kind::NotOpen);
    m_pending = m_answer(bytes);
    if (m_pending.isEmpty())
        return Outcome::of(Outcome::Kind::Ok);
    const auto wire = m_settings.wireTime(int(bytes.size() + m_pending.size()));
    m_timer->setEnabled(false);
    // Rounded up, so that the reply is not early: 1.2 ms on the wire becomes 2, and 5 with the
    // turnaround.
    m_timer->setInterval(int(std::chrono::ceil<std::chrono::milliseconds>(wire).count()) + kTurnaroundMs);
    m_timer->setEnabled(true);
    return Outcome::of(Outcome::Kind::Ok);
}

void BusLine::onTick()
{
    m_timer->setEnabled(false);
    m_input.append(m_pending);
    m_pending.clear();
    emit readyRead();
}

QByteArray BusLine::readAll()
{
    return std::exchange(m_input, {});
}
