#pragma once

#include "device/Reading.h"
#include "record/PollRow.h"
#include "record/ReadingColumn.h"
#include "serial/Clock.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class DeviceClient;
class Timer;

// Polls a module's readings through the device core at a fixed rhythm and turns each poll into one
// row, whatever became of it. Polls are due at start + k * interval, so the interval holds on average
// however long each poll takes; a poll that outlasts its slot is followed by the next one at once,
// never by a burst of the slots it overran.
//
// A poll that finds the line gone (unplugged, closed) is a miss. Before each later poll the poller asks
// reconnect() to bring the line back; while it cannot, every slot is a miss without a request, so the
// gap stays visible in the plot and the record. Once it can, polling goes on by itself.
class TrendPoller : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kMinInterval{100};
    static constexpr std::chrono::milliseconds kMaxInterval{std::chrono::minutes(10)};

    // Brings a lost line back; true when it works again.
    using Reconnect = std::function<bool()>;
    using Now = std::function<QDateTime()>;

    TrendPoller(Clock& clock, DeviceClient& client, QObject* parent = nullptr);
    ~TrendPoller() override;

    void setReconnect(Reconnect reconnect) { m_reconnect = std::move(reconnect); }
    // The wall clock for the run's start; each row's time is the start plus its elapsed time.
    void setNow(Now now) { m_now = std::move(now); }

    // The parameters a column is read from.
    static Param paramFor(const ReadingColumn& column);
    // One poll's row from what the client read: a faulted sensor and a reading that did not come are
    // empty cells, never values.
    static PollRow rowFrom(const ReadingColumns& columns, const ReadResult& result);
    // Whether an outcome means the line itself is gone rather than the module silent.
    static bool lineGone(const Outcome& outcome);

    // Interval clamped to kMinInterval .. kMaxInterval. The first poll goes out at once.
    void start(ReadingColumns columns, std::chrono::milliseconds interval);
    // No poll after this; a reply still on its way is dropped.
    void stop();

    bool running() const { return m_running; }
    std::chrono::milliseconds interval() const { return m_interval; }
    const ReadingColumns& columns() const { return m_columns; }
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
    DeviceClient& m_client;
    std::unique_ptr<Timer> m_timer;
    Reconnect m_reconnect;
    Now m_now = &QDateTime::currentDateTime;
    ReadingColumns m_columns;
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
