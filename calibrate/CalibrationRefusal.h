#pragma once

#include <QString>

// Why a calibration step is refused. Nothing is written to the module after a refusal.
enum class CalibrationRefusal {
    None,
    NotEnoughPoints,     // fewer than two captured points
    PointsTooClose,      // the two references less than kMinSpanKelvin apart
    ResistanceSaturated, // 65535 ohms: the sensor is open or far colder than the module measures
    ResistanceZero,      // 0 ohms: the sensor is shorted
    SensorFault,         // the module reports its sensor fault
    NotStable,           // the reading did not settle within the time limit
    BOutsideRegister,    // the computed B does not fit the module's B register
    BOutsideDocumented,  // the computed B fits the register but lies outside the module's range
    OffsetOutOfRange,    // the offset needed does not fit the module's offset register
    ModuleChanged,       // the points were captured on modules with different IDs
};

QString describe(CalibrationRefusal refusal);
