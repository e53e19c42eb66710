#pragma once

#include "serial/PortInfo.h"

#include <QList>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

class Clock;
class Timer;

// Waits for a lost adapter to come back: rescans the ports on a timer and reports the first port
// whose adapter is the same one (PortInfo::sameAdapter), whatever device name it now has.
class AdapterWatcher : public QObject {
    Q_OBJECT
public:
    using Scan = std::function<QList<PortInfo>()>;
    static constexpr std::chrono::milliseconds kRescanInterval{500};

    AdapterWatcher(Clock& clock, Scan scan, QObject* parent = nullptr);
    ~AdapterWatcher() override;

    // False (and nothing watched) when the identity cannot be recognised again.
    bool watch(const PortInfo& lost);
    void stop();
    bool watching() const;
    const PortInfo& lost() const { return m_lost; }

signals:
    // Watching has stopped when this is emitted.
    void adapterBack(const PortInfo& now);

private:
    void onTick();

    Scan m_scan;
    std::unique_ptr<Timer> m_timer;
    PortInfo m_lost;
};
