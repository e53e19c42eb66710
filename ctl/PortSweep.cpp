/*
 * Searches one port for a module by trying the baud rates in turn. At each rate that opens it asks
 * station 0 for the address register, then reads the ID from the station named in the answer;
 * success in both ends the sweep, a failure in either queues the next rate. The steps are chained
 * through engine callbacks, each request being submitted after the last one's result. m_stopping
 * turns late callbacks away, and finished() follows once the engine has settled and the port is
 * closed.
 */
#include "ctl/PortSweep.h"

#include "device/Frame.h"
#include "device/RegisterMap.h"

namespace {

constexpr int kMaxStation = 247;

bool opensNothing(const Outcome& o)
{
    // A rate the port refuses is a rate not tried; a port that is not there or not ours is the end.
    return o.kind != Outcome::Kind::UnsupportedRate;
}

} // namespace

PortSweep::PortSweep(Clock& clock, PortSettings base, std::vector<int> rates, EngineOptions engine,
                     QObject* parent)
    : QObject(parent), m_base(std::move(base)), m_rates(std::move(rates)),
      m_engine(std::make_unique<TransactionEngine>(m_line, clock, engine))
{
}

PortSweep::~PortSweep()
{
    m_engine->cancelAll();
}

void PortSweep::start()
{
    tryNext();
}

void PortSweep::stop()
{
    if (m_stopping || m_done)
        return;
    // Set before cancelAll(), so that a callback run by the cancelling returns at once instead of
    // starting another step.
    m_stopping = true;
    m_engine->cancelAll();
    finish();
}

void PortSweep::tryNext()
{
    if (m_stopping)
        return;
    while (m_next < m_rates.size()) {
        PortSettings settings = m_base;
        // The index moves on before the port is opened, so a refused rate is not tried again.
        settings.baud = m_rates[m_next++];
        settings.station = 0;
        const Outcome opened = m_line.open(settings);
        if (!opened.ok()) {
            if (opensNothing(opened)) {
                m_openOutcome = opened;
                finish();
                return;
            }
            continue;
        }
        ++m_tried;
        m_engine->submit(Frame::readHolding(0, info(Param::Address).reg, 1),
                         [this](const TransactionResult& r) { onProbe(r); });
        emit trying();
        // The loop pauses at a rate that opens; if the probe brings nothing, tryNextLater()
        // resumes it at the next index.
        return;
    }
    finish();
}

void PortSweep::tryNextLater()
{
    // Not from inside the engine's callback: the line's settings change on the way.
    QMetaObject::invokeMethod(this, &PortSweep::tryNext, Qt::QueuedConnection);
}

void PortSweep::onProbe(const TransactionResult& result)
{
    if (m_stopping)
        return;
    const QVector<quint16> words = result.outcome.ok() ? result.reply.registers() : QVector<quint16>{};
    // No answer becomes station 0, which fails the range check just as an implausible 300 does;
    // both lead to the next rate.
    const int station = words.isEmpty() ? 0 : int(words.front());
    if (station < 1 || station > kMaxStation) {
        tryNextLater();
        return;
    }
    m_engine->submit(Frame::readHolding(quint8(station), info(Param::Id).reg, 1),
                     [this, station](const TransactionResult& r) { onIdentified(station, r); });
}

void PortSweep::onIdentified(int station, const TransactionResult& result)
{
    if (m_stopping)
        return;
    const QVector<quint16> words = result.outcome.ok() ? result.reply.registers() : QVector<quint16>{};
    if (words.isEmpty()) {
        tryNextLater();
        return;
    }
    // Filled in before identified() is emitted, so the result is complete when slots run, and
    // while the line still has the settings that worked.
    m_found = Found{m_line.settings().baud, station, words.front()};
    emit identified();
    finish();
}

void PortSweep::finish()
{
    if (m_stopping && m_done)
        return;
    m_stopping = true;
    // finish() can be reached from inside an engine callback, so closing the port waits until the
    // engine has settled.
    m_engine->whenSettled([this] {
        // Should several of these be waiting, the first closes the port and the others return,
        // which keeps finished() to a single emission.
        if (m_done)
            return;
        m_done = true;
        m_line.close();
        emit finished();
    });
}
