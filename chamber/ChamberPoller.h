#pragma once

#include "device/Outcome.h"
#include "device/Param.h"
#include "record/PollOutcome.h"

#include <QVector>

#include <functional>
#include <optional>
#include <vector>

class TransactionEngine;
class DeviceClient;

// The chamber run's side of the device core: one read of a station's readings or its ID at a time.
// It gives the run plain values, not the device core's typed readings.
class ChamberPoller {
public:
    struct Sample {
        std::vector<std::optional<double>> values; // one per parameter, empty when not got or faulted
        PollOutcome outcome = PollOutcome::Ok;
        Outcome result;
    };
    struct Identity {
        Outcome result;
        std::optional<quint16> id; // none also when the station answered with an exception
    };

    explicit ChamberPoller(TransactionEngine& engine);
    ~ChamberPoller();

    void poll(int station, const QVector<Param>& params, std::function<void(const Sample&)> done);
    void identify(int station, std::function<void(const Identity&)> done);
    // A station answered: with its readings, or with an exception.
    static bool answered(const Outcome& outcome);

private:
    TransactionEngine& m_engine;
    std::unique_ptr<DeviceClient> m_client;
};
