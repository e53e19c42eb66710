#pragma once

#include "device/Outcome.h"
#include "device/Param.h"
#include "device/PortSettings.h"
#include "translations/Speech.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// Why a unit failed, as the runner found it: the kind and what it was about. A window says it in its
// own language; englishText() is the one English line the database, the CSV and kt70ctl carry. Both
// come from describe(), whose words are the Chinese sources with their English in the translation file.
struct UnitFailure {
    enum class Kind {
        None,            // the unit passed, or its record came from storage (only reason is known)
        Request,         // a read or write ended in outcome
        NoModule,        // none answered at line within limitSeconds; outcome is the last try's
        AnotherModule,   // after the restart a module with otherId answered
        SilentAfterMove, // the module acknowledged moved = movedRaw and said nothing at line: outcome
        CannotReopen,    // the line could not be opened at its new settings (line)
        OutsideBand,     // param measured outside reference ± band
        SensorFault,     // param's sensor is at fault
    };

    Kind kind = Kind::None;
    Outcome outcome;
    PortSettings line;
    double limitSeconds = 0;
    quint16 otherId = 0;
    Param moved = Param::Address;
    quint16 movedRaw = 0;
    Param param = Param::Ch1;
    double measured = 0;
    double reference = 0;
    double band = 0;

    static UnitFailure request(const Outcome& outcome);
};

// A line in a voice's words: "COM1 at 9600 8N1, station 1", "COM1, 9600 8N1, 站号 1".
QString describeLine(const PortSettings& s, Speech::Voice voice);
// "COM1 at 9600 8N1, station 1": a line in the batch's English.
QString batchLineText(const PortSettings& s);
// "23.4 °C": a value of param with its unit, to the register's places.
QString batchValueText(Param p, double value);
// The English line the record keeps, e.g. "no reply", "ch1 31.0 °C is outside 25.0 °C ± 0.5".
QString englishText(const UnitFailure& failure);
// The failure in a voice's words; outcomeWords says a request's outcome in the same voice.
QString describe(const UnitFailure& failure, Speech::Voice voice,
                 const std::function<QString(const Outcome&)>& outcomeWords);
