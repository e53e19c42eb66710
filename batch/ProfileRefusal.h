#pragma once

#include "device/Outcome.h"
#include "device/Profile.h"
#include "translations/Speech.h"

#include <QString>

#include <functional>

// Why a batch profile was refused, typed: a window says it in its own language, englishText() is the
// line kt70ctl prints and the tests of the profile read.
struct ProfileRefusal {
    enum class Kind {
        None,
        UnknownKey,       // key name, in "factory" when inFactory
        PlanRefused,      // a parameter the module would refuse (outcome)
        FactoryBaud,      // value is not a rate the PC port takes
        FactoryNotObject, // "factory" is not an object
        FactoryAddress,   // value outside 1 .. 247
        FactoryParity,    // value not none, odd or even
        FactoryStop,      // value not 1 or 2
        FactoryDetect,    // "detect" not true or false
        ApplyMode,        // line-settings-apply value
        NotCheckable,     // check name
        CheckShape,       // check name lacks a number reference and band
        CheckReference,   // check name: reference value outside min .. max
        CheckBand,        // check name: band value not above 0
        ChecksNotObject,  // "check" is not an object
        NameNotText,      // "name" is not text
        TooLarge,         // file name is larger than value KiB
        CannotRead,       // file name: text (the system's reason, as Qt words it)
        ProfileFile,      // the profile's JSON or its parameters, as the device core reads them (fault)
    };

    Kind kind = Kind::None;
    QString name;
    QString value;
    double min = 0;
    double max = 0;
    bool inFactory = false;
    Outcome outcome;
    ProfileFault fault;
    QString text;

    static ProfileRefusal of(Kind kind, QString name = QString(), QString value = QString());
};

// The line kt70ctl prints, in English.
QString englishText(const ProfileRefusal& refusal);
// The refusal in a voice's words; outcomeWords says a refused plan's outcome in the same voice.
QString describe(const ProfileRefusal& refusal, Speech::Voice voice,
                 const std::function<QString(const Outcome&)>& outcomeWords);
