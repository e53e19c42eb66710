#pragma once

#include "device/Outcome.h"
#include "device/PortLine.h"
#include "device/PortSettings.h"
#include "device/TransactionEngine.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// One port of a detect run, swept on its own: at each rate in turn a probe read of the station
// address at station 0, which any module answers, then the hardware ID read at the station it named.
// The port is closed only once no reply is still owed on it, so that none reaches the next program.
// Ports sweep side by side in one event loop, each with its own line and engine.
class PortSweep : public QObject {
    Q_OBJECT
public:
    struct Found {
        int baud = 0;
        int station = 0;
        quint16 id = 0;
    };

    PortSweep(Clock& clock, PortSettings base, std::vector<int> rates, EngineOptions engine,
              QObject* parent = nullptr);
    ~PortSweep() override;

    void start();
    // Gives up what is left of the sweep; finished() follows once the line has settled.
    void stop();
    const QString& port() const { return m_base.port; }
    QString device() const { return m_line.devicePath(m_base.port); }
    const std::optional<Found>& found() const { return m_found; }
    // Why the sweep could not run (missing, permission, busy); Ok when it ran through.
    const Outcome& openOutcome() const { return m_openOutcome; }
    int ratesTried() const { return m_tried; }
    int rateCount() const { return int(m_rates.size()); }
    // The rate of the probe on the line now; 0 before the first.
    int rateTrying() const { return m_tried > 0 ? m_line.settings().baud : 0; }
    bool isDone() const { return m_done; }
    TransactionEngine& engine() { return *m_engine; }
    const Line& line() const { return m_line; }

signals:
    // A probe went out at another rate (rateTrying()).
    void trying();
    // A module answered and its ID was read.
    void identified();
    // The sweep is over and the port closed, no reply still owed on it.
    void finished();

private:
    void tryNext();
    void tryNextLater();
    void onProbe(const TransactionResult& result);
    void onIdentified(int station, const TransactionResult& result);
    void finish();

    PortSettings m_base;
    std::vector<int> m_rates;
    PortLine m_line;
    std::unique_ptr<TransactionEngine> m_engine;
    std::size_t m_next = 0;
    int m_tried = 0;
    std::optional<Found> m_found;
    Outcome m_openOutcome;
    bool m_done = false;
    bool m_stopping = false;
};
