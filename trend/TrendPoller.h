#pragma once

#include "base/Clock.h"
#include "device/Param.h"
#include "record/PollRow.h"

#include <QDateTime>
#include <QObject>
#include <QVector>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DeviceClient;
class Line;
class Timer;
class TransactionEngine;
struct Outcome;
struct ReadResult;

// Polls a module's readings through the device core at a fixed rhythm and turns each poll into one
// row, whatever became of it. Polls are due at start + k * interval, so the interval holds on average
// however long each poll takes; a poll that outlasts its slot is followed by the next one at once,
// never by a burst of the slots it overran.
//
// A poll that finds the line gone (unplugged, closed) is a miss. Before each later poll the poller asks
// reconnect() to bring the line back; while it cannot, every slot is a miss without a request, so the
// gap stays visible in the plot and the record. Once it can, polling goes on by itself.
//
// It keeps the device core's typed readings to itself and speaks in parameters and rows: the record's
// reading columns map to parameters in toolkit/ReadingParams.h.
class TrendPoller : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kMinInterval{100};
    static constexpr std::chrono::milliseconds kMaxInterval{std::chrono::minutes(10)};

    // Brings a lost line back; true when it works again.
    using Reconnect = std::function<bool()>;
    using Now = std::function<QDateTime()>;

    // A transaction engine and a typed client of its own on the line, for the station.
    TrendPoller(Clock& clock, Line& line, quint8 station, QObject* parent = nullptr);
    ~TrendPoller() override;

    // The engine on the line: the run waits on it to settle before it gives the line back.
    TransactionEngine& engine() { return *m_engine; }
    void setReconnect(Reconnect reconnect) { m_reconnect = std::move(reconnect); }
    // The wall clock for the run's start; each row's time is the start plus its elapsed time.
    void setNow(Now now) { m_now = std::move(now); }

    // One poll's row, a value per parameter, from what the client read: a faulted sensor and a reading
    // that did not come are empty cells, never values.
    static PollRow rowFrom(const QVector<Param>& params, const ReadResult& result);
    // Whether an outcome means the line itself is gone rather than the module silent.

    // Asks the module's hardware ID (before a run: the record is named after it); nothing when it does
    // not answer.
    void identify(std::function<void(std::optional<quint16>)> done);
    // Interval clamped to kMinInterval .. kMaxInterval. The first poll goes out at once.
    void start(QVector<Param> params, std::chrono::milliseconds interval);
    // No poll after this; a reply still on its way is dropped, a request queued is cancelled.
    void stop();

    bool running() const { return m_running; }
    std::chrono::milliseconds interval() const { return m_interval; }
    const QVector<Param>& params() const { return m_params; }
    QDateTime started() const { return m_started; }
    // Since the first poll, on the clock.
    std::chrono::milliseconds elapsed() const;
    bool lineLost() const { return m_lost; }

signals:
    void polled(const PollRow& row);
    // The line went away, or came back after it had.
    void lineLostChanged(bool lost);

private:
    void onTick();
    void pollNow();
    void onRead(quint64 generation, std::chrono::milliseconds at, const ReadResult& result);
    void deliver(PollRow row, std::chrono::milliseconds at);
    void scheduleNext();
    void setLost(bool lost);

    Clock& m_clock;
    std::unique_ptr<TransactionEngine> m_engine;
    std::unique_ptr<DeviceClient> m_client;
    std::unique_ptr<Timer> m_timer;
    Reconnect m_reconnect;
    Now m_now = &QDateTime::currentDateTime;
    QVector<Param> m_params;
    std::chrono::milliseconds m_interval{1000};
    QDateTime m_started;
    quint32 m_startTick = 0;
    qint64 m_slot = 0; // the slot of the poll in flight or next due
    quint64 m_generation = 0;
    bool m_running = false;
    bool m_busy = false;
    bool m_lost = false;
};
