#pragma once

#include "ctl/Invocation.h"

#include <QCommandLineOption>

#include <chrono>
#include <optional>

class CalibrationRun;
struct CalibrationRecord;
class CalibrationStore;
class Session;

// kt70ctl calibrate [--channel N] capture --ref DEG | apply | show | clear: the two-point calibration
// of one channel. capture waits for the channel to settle and keeps the averaged point in a small state
// file, per module ID and channel; apply computes B and offset from the last two points, writes them
// with read-back, re-measures, appends the calibration log and can write the certificate. Refusals say
// why on stderr and exit 1 with nothing written.
class CalibrateCommand {
public:
    static QList<QCommandLineOption> options();
    explicit CalibrateCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

private:
    struct Setup {
        QString action;
        int channel = 1;
        std::optional<double> reference;
        std::optional<double> zeroAt;
        std::optional<double> checkReference;
        int samples = 10;
        double threshold = 0.02;
        std::chrono::milliseconds timeLimit{std::chrono::minutes(10)};
        std::chrono::milliseconds interval{500};
        QString stateFolder;
        QString logPath;
        QString certificatePath;
    };

    bool takeSetup(Setup& setup) const;
    ExitCode capture(Session& session, CalibrationStore& store, quint16 moduleId);
    ExitCode apply(Session& session, CalibrationStore& store, quint16 moduleId);
    ExitCode show(Session& session, CalibrationStore& store, quint16 moduleId);
    ExitCode clear(CalibrationStore& store, quint16 moduleId);
    // Appends the log row and writes the certificate when asked for.
    ExitCode keep(const CalibrationRecord& record) const;
    void keepHistory(const CalibrationRecord& record, const QString& file) const;
    void configure(CalibrationRun& run) const;

    const Invocation& m_invocation;
    Setup m_setup;
};
