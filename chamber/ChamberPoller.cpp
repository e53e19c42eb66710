/*
 * Sends one request at a time to a station and hands the reply on as plain values. The same client
 * serves every station, so each call first sets the address; the caller waits for the callback
 * before it asks again.
 */
#include "chamber/ChamberPoller.h"

#include "device/DeviceClient.h"
#include "device/TransactionEngine.h"

ChamberPoller::ChamberPoller(TransactionEngine& engine)
    : m_engine(engine), m_client(std::make_unique<DeviceClient>(engine, quint8(1)))
{
}

// Defined here because DeviceClient is only forward declared in the header, and the unique_ptr
// needs the full type to delete it.
ChamberPoller::~ChamberPoller() = default;

// An exception reply still proves that a station is there, so it must not count as a miss.
bool ChamberPoller::answered(const Outcome& outcome)
{
    return outcome.ok() || outcome.kind == Outcome::Kind::Exception;
}

void ChamberPoller::poll(int station, const QVector<Param>& params, std::function<void(const Sample&)> done)
{
    m_client->setStation(quint8(station));
    // The parameters are captured by value because the callback needs them after poll() has
    // returned.
    m_client->read(params, [params, done = std::move(done)](const ReadResult& r) {
        PolledReadings polled = polledReadings(r, params);
        Sample sample;
        sample.result = r.outcome;
        sample.values = std::move(polled.values);
        sample.outcome = polled.outcome;
        done(sample);
    });
}

void ChamberPoller::identify(int station, std::function<void(const Identity&)> done)
{
    m_client->setStation(quint8(station));
    m_client->identify([done = std::move(done)](const ReadResult& r) {
        Identity identity;
        identity.result = r.outcome;
        // The ID is taken only from a successful read; otherwise it stays empty, while the outcome
        // still tells whether the station answered.
        if (const std::optional<Reading> id = r.find(Param::Id); r.outcome.ok() && id)
            identity.id = id->raw;
        done(identity);
    });
}
