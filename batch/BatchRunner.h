#pragma once

#include "batch/BatchProfile.h"
#include "batch/UnitRecord.h"

#include "device/Outcome.h"
#include "device/PortSettings.h"
#include "device/Reading.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class DeviceClient;
class Line;
class Timer;
class TransactionEngine;
class UnitRecordStore;

// Who is at the bench, and which batch the units belong to.
struct BatchContext {
    QString batchId;
    QString operatorName;
    QString bench;
};

// One module after another, each through the same steps: wait for it at the factory line, read its ID
// and its values, write the profile, follow it to its new station and rate, read everything back, run
// the quick check, and store the unit. A unit that fails ends with the step and the reason; the next
// start() begins afresh at the factory line. A unit that could not be stored halts the batch: no
// further module is touched while the record cannot take it. All timing is on the clock seam.
class BatchRunner : public QObject {
    Q_OBJECT
public:
    struct Options {
        PortSettings factory;                          // where a new module answers
        std::chrono::milliseconds poll{300};           // between questions while waiting for a module
        std::chrono::milliseconds waitLimit{0};        // 0: wait until cancelled
        std::chrono::milliseconds restartLimit{60000}; // for a module to come back after its restart
        int retries = 1;                               // further sends of a request that got no reply
    };

    BatchRunner(Clock& clock, Line& line, const BatchProfile& profile, UnitRecordStore& store,
                BatchContext context, Options options, QObject* parent = nullptr);
    ~BatchRunner() override;

    const BatchProfile& profile() const { return m_profile; }
    const Options& options() const { return m_options; }
    bool isRunning() const { return m_running; }
    // Since a unit could not be stored; haltReason() says why.
    bool isHalted() const { return !m_haltReason.isEmpty(); }
    const QString& haltReason() const { return m_haltReason; }
    // The line the module is on once configured.
    PortSettings target() const;
    // The line the step just started waits on, follows or reads back on (none for the other steps), for
    // a window to say in its own words.
    const std::optional<PortSettings>& stepLine() const { return m_stepLine; }

    // Another profile and factory line from the next unit on; refused (false) while a unit runs, which
    // keeps the profile it started with to its record.
    bool setProfile(const BatchProfile& profile, const PortSettings& factory);
    // Starts the next unit; ignored while one runs or once halted.
    void start();
    // Ends the unit in progress without a record (the operator stopped while waiting).
    void cancel();
    // The engine on the line: the window waits on it to settle before it gives the line back.
    TransactionEngine& engine() { return *m_engine; }

signals:
    // detail: the line waited on, the parameter written, the settings followed to ...
    void stepStarted(BatchStep step, const QString& detail);
    void unitFinished(const UnitRecord& unit);
    void cancelled();

private:
    void openAt(const PortSettings& settings);
    void askForModule();
    void onPollTick();
    void onIdentified(const ReadResult& result);
    void readBefore();
    void writeNext();
    UnitFailure requestFailure(const Outcome& outcome) const;
    void onWritten(const WriteResult& result);
    void followLine();
    void waitForRestart();
    void readBack();
    void quickCheck();
    void fail(BatchStep step, const UnitFailure& failure);
    void finish();
    void enter(BatchStep step, const QString& detail = QString(),
               std::optional<PortSettings> line = std::nullopt);
    bool deferred(Param param) const;
    QVector<PortSettings> waitCandidates() const;
    qint64 elapsedSince(quint32 tick) const;

    Clock& m_clock;
    Line& m_line;
    BatchProfile m_profile;
    UnitRecordStore& m_store;
    BatchContext m_context;
    Options m_options;
    std::unique_ptr<TransactionEngine> m_engine;
    std::unique_ptr<DeviceClient> m_client;
    std::unique_ptr<Timer> m_poll;

    bool m_running = false;
    QString m_haltReason;
    BatchStep m_step = BatchStep::Done;
    UnitRecord m_unit;
    quint32 m_waitStart = 0;
    int m_candidate = 0;
    int m_nextWrite = 0;
    std::optional<PlannedWrite> m_moved; // the new station or rate the module acknowledged, once followed
    PortSettings m_current;              // the line the module talks on now
    std::optional<PortSettings> m_stepLine;
    quint64 m_generation = 0; // callbacks of a cancelled unit are ignored
};
