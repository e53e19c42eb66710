#pragma once

#include "device/Assignment.h"

#include <QByteArray>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The profile that `kt70ctl dump` writes and `kt70ctl apply` reads: a JSON object naming the tool and
// its version, the module's ID when known, and "parameters", every writable parameter by its CLI name
// with its value in its unit (numbers, or a word such as "even" for a list position):
//
//   {"tool": "kt70ctl 1.2.0", "id": 23100, "parameters": {"offset1": 0.5, "b1": 3950, "parity": "none"}}
// What is wrong with a profile file, typed, so that a window can say it in its own words; describe()
// is the English kt70ctl prints.
struct ProfileFault {
    enum class Kind {
        None,
        NotJson,          // json says what and where
        GivenTwice,       // key (dotted, "check.ch1") appears twice
        ToolNotText,      // "tool" is not text
        IdNotModuleId,    // "id" is not a whole number 0 .. 65535
        NoParameters,     // no "parameters" object, or an empty one
        NotNumberNorWord, // the parameter key's value is neither
    };
    Kind kind = Kind::None;
    QString key;
    QJsonParseError json{};
};

namespace Profile {

QByteArray write(const QList<QPair<QString, QJsonValue>>& parameters, std::optional<quint16> moduleId);

// The parameters as PARAM=VALUE text, by name; the error says what is wrong with the file.
AssignmentsResult read(const QByteArray& json);
// The first thing wrong with the file, as read() finds it; Kind::None when read() takes it.
ProfileFault fault(const QByteArray& json);
QString describe(const ProfileFault& fault);

// "baud: position 0: not a documented position, left as it is", for one of read()'s leftAlone.
QString leftAloneNote(const QString& entry);

} // namespace Profile
