#pragma once

#include "calibrate/CalibrationPoint.h"
#include "calibrate/CalibrationRefusal.h"
#include "calibrate/StabilityWindow.h"
#include "device/Outcome.h"
#include "device/Param.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class Clock;
class DeviceClient;
class Timer;
struct ReadResult;

// One channel of one module through a calibration: it polls the channel's resistance and fine
// temperature (and the module's ID) into a stability window, captures averaged points, and writes a
// computed B and offset with read-back before it re-measures the residual at the bath the probe is in.
// The window and kt70ctl both drive it; all its timing goes through the clock seam.
class CalibrationRun : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultPollInterval{500};
    // A lost frame is a miss, read again at once; only this many misses in a row empty the stability
    // window and are reported as a failed read, so that one lost frame does not undo minutes of settling.
    static constexpr int kMissesInRow = 2;

    // What the last poll showed, with the window's verdict on it.
    struct Live {
        std::optional<double> ohms;
        std::optional<double> celsius; // the module's reading in hundredths, offset included
        bool fault = false;            // the module reports its sensor fault
        std::optional<quint16> moduleId;
        std::optional<double> stdDev; // once the window is full
        bool stable = false;
        int filled = 0;
        int count = 0;
        int misses = 0; // polls without a usable reply since start(), each read again
    };

    struct ApplyReport {
        CalibrationRefusal refusal = CalibrationRefusal::None; // before writing, or NotStable after
        Outcome outcome;                                       // of the writes and their read-back
        bool written = false;                                  // both registers hold the new values
        ChannelSettings before;
        ChannelSettings after; // as read back
        double checkReferenceCelsius = 0.0;
        std::optional<double> checkCelsius; // re-measured, averaged over a stable window
        std::optional<double> residualCelsius;

        bool ok() const { return refusal == CalibrationRefusal::None && outcome.ok() && written; }
    };

    CalibrationRun(DeviceClient& client, Clock& clock, QObject* parent = nullptr);
    ~CalibrationRun() override;

    // 1 or 2; the window starts over on a change.
    void setChannel(int channel);
    int channel() const { return m_channel; }
    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }
    // Readings in the window, its threshold in degrees and the time it may take to settle.
    void setStability(int count, double threshold, std::chrono::milliseconds timeLimit);
    void setThreshold(double celsius);
    const StabilityWindow& stability() const { return m_window; }
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

    // Reads the channel's B and offset and the module's ID, then polls until stop().
    void start();
    void stop();
    bool isPolling() const { return m_polling; }
    bool isApplying() const { return m_applying; }
    const Live& live() const { return m_live; }
    const std::optional<ChannelSettings>& currentSettings() const { return m_settings; }

    // The stable window averaged into a point at this reference, or why there is none.
    std::variant<CalibrationPoint, CalibrationRefusal> capture(double referenceCelsius) const;

    // Refuses (nothing written) when the module on the line is not the one of the points; else writes B
    // and offset, reads both back, waits for the channel to settle again and measures the residual
    // against checkReferenceCelsius. applied() reports the end.
    void apply(const ChannelSettings& settings, std::optional<quint16> pointsModuleId,
               double checkReferenceCelsius);

    // The channel's registers.
    static Param resistanceParam(int channel);
    static Param fineParam(int channel);
    static Param bParam(int channel);
    static Param offsetParam(int channel);

signals:
    void settingsRead(const ChannelSettings& settings);
    void sampled(const CalibrationRun::Live& live);
    // The settings read failed, the line is gone, or polls failed kMissesInRow times in a row; polling
    // goes on.
    void readFailed(const Outcome& outcome);
    // Not stable within the time limit since polling (or re-measuring) began.
    void timedOut();
    void applied(const CalibrationRun::ApplyReport& report);

private:
    std::chrono::milliseconds elapsed() const;
    void readSettings(std::function<void(bool)> then);
    void beginPolling();
    void onPollTick();
    void onPolled(const ReadResult& result);
    // False when the miss is one to read again at once, without a word.
    bool countMiss(const Outcome& outcome, std::chrono::milliseconds now);
    void afterIdentify(const ReadResult& result, ChannelSettings settings, std::optional<quint16> moduleId);
    void writeNext(int step);
    void finishApply();

    DeviceClient& m_client;
    Clock& m_clock;
    std::unique_ptr<Timer> m_poll;
    std::chrono::milliseconds m_pollInterval = kDefaultPollInterval;
    StabilityWindow m_window;
    std::function<QDateTime()> m_now;
    int m_channel = 1;
    quint32 m_startTick = 0;
    quint64 m_generation = 0; // callbacks of an earlier start() are dropped
    bool m_polling = false;
    bool m_inFlight = false;
    int m_missesInRow = 0;
    bool m_timedOutSent = false;
    bool m_applying = false;
    bool m_remeasuring = false;
    Live m_live;
    std::optional<ChannelSettings> m_settings;
    ChannelSettings m_target;
    ApplyReport m_report;
};
