#pragma once

#include "batch/UnitFailure.h"

#include "device/Param.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

// The step of a unit's run that it was in, and where a failing unit stopped.
enum class BatchStep {
    Wait,       // for a module to answer at the factory line (or anywhere, with detect)
    Identify,   // its hardware ID
    ReadBefore, // every writable value as it came
    Write,      // the profile, line settings last
    Follow,     // the line reopened at the new station, rate and framing
    Restart,    // waiting for the module to come back after a restart
    ReadBack,   // every value compared with the profile
    Check,      // the quick check against its bands
    Record,     // the row in the database
    Done,
};

// "wait", "identify", "read-before", "write", "follow", "restart", "read-back", "check", "record", "done":
// the words the database and the CSV carry.
QString stepName(BatchStep step);
std::optional<BatchStep> stepFromName(const QString& name);

// One parameter of one unit: as found, as written (empty when the profile leaves it, or when the unit
// stopped before the module acknowledged the write), as read back after the write.
struct UnitValue {
    Param param = Param::Address;
    std::optional<double> before;
    std::optional<double> written;
    std::optional<double> readBack;
};

struct CheckResult {
    Param param = Param::Ch1;
    double reference = 0;
    double band = 0;
    std::optional<double> measured; // empty when it could not be read or the sensor is at fault
    bool pass = false;
};

// One attempt at one module, as the database keeps it.
struct UnitRecord {
    qint64 rowId = 0; // given by the store
    QString batchId;
    QDateTime time; // UTC, when the unit started
    QString operatorName;
    QString bench;
    QString profileName;
    QString profileHash;
    std::optional<quint16> moduleId;
    bool pass = false;
    BatchStep failedStep = BatchStep::Done; // Done for a unit that passed
    QString reason;                         // why it failed, empty when it passed: englishText(failure)
    UnitFailure failure;                    // the same, typed; None in a record read from storage
    bool duplicate = false;                 // the same ID was recorded before
    QVector<UnitValue> values;
    QVector<CheckResult> checks;

    UnitValue* value(Param param);
    const UnitValue* value(Param param) const;
};
