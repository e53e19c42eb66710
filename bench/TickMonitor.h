#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How responsive the event loop is: a precise 10 ms timer that records the longest gap between two
// of its ticks. A loop that is never held up shows gaps of about 10 ms; a handler that blocks the
// user-interface thread for t shows a gap of about t.
class TickMonitor : public QObject {
public:
    static constexpr int kIntervalMs = 10;

    explicit TickMonitor(QObject* parent = nullptr);

    void start();
    void stop();
    qint64 ticks() const { return m_ticks; }
    double maxGapMs() const { return double(m_maxGapNs) / 1e6; }

private:
    void onTick();

    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_ticks = 0;
    qint64 m_maxGapNs = 0;
};
