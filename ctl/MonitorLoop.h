#pragma once

#include "record/PollRow.h"

#include "base/Clock.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The monitor's rhythm: one poll at the start and one every interval after it, each giving one row
// whatever its outcome. A poll that outlasts the interval is followed by the next at once, never by a
// burst of the ones it missed, so a short interval means polling back to back; an interval of 0 asks
// for that outright.
class MonitorLoop : public QObject {
    Q_OBJECT
public:
    struct Sample {
        std::vector<std::optional<double>> values;
        PollOutcome outcome = PollOutcome::Ok;
    };
    using Done = std::function<void(const Sample&)>;
    // Starts one poll; calls done once with what it got.
    using Poll = std::function<void(Done done)>;
    using Now = std::function<QDateTime()>;

    MonitorLoop(Clock& clock, std::chrono::milliseconds interval, std::optional<int> count, Poll poll,
                Now now = &QDateTime::currentDateTime);
    ~MonitorLoop() override;

    void start();
    // No poll after this one; finished() comes at once and a reply still on its way is dropped.
    void stop();
    int rows() const { return m_rows; }

signals:
    void row(const PollRow& row);
    void finished();

private:
    void onTick();
    void pollNow();
    void onPolled(quint64 generation, const Sample& sample);
    void finish();

    Clock& m_clock;
    std::unique_ptr<Timer> m_timer;
    std::optional<int> m_count;
    Poll m_poll;
    Now m_now;
    quint32 m_startTick = 0;
    PollRow m_current;
    quint64 m_generation = 0;
    int m_rows = 0;
    bool m_busy = false;
    bool m_due = false;
    bool m_done = false;
    bool m_backToBack = false; // interval 0
};
