#pragma once

#include "batch/ProfileRefusal.h"

#include "device/WritePlan.h"

#include "device/Param.h"
#include "device/PortSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// What a production batch puts into every module: the JSON that `kt70ctl dump` writes (its
// "parameters" object), plus where a new module answers and what it must read afterwards:
//
//   {"name": "line A",
//    "parameters": {"address": 7, "baud": 19200, "offset1": 0.5, "b1": 3950},
//    "factory": {"address": 1, "baud": 9600, "parity": "none", "stop": 1, "detect": false},
//    "line-settings-apply": "at-once",          // or "after-restart"
//    "check": {"ch1": {"reference": 25.0, "band": 0.5}, "module-temp": {"reference": 25, "band": 10}}}
//
// Everything but "parameters" is optional. The whole file is checked when it is loaded, and the first
// fault is named; a file that loads can be written to a module without a refusal.
struct QuickCheck {
    Param param = Param::Ch1; // ch1, ch2 or module-temp
    double reference = 0;
    double band = 0; // the reading passes within reference ± band
};

// The line of a module as it leaves the factory; what is not given comes from elsewhere (the
// command line, the window), then from station 1 at 9600 8N1.
struct FactoryLine {
    std::optional<int> baud;
    std::optional<PortSettings::Parity> parity;
    std::optional<PortSettings::StopBits> stopBits;
    std::optional<quint8> station;
    bool detect = false; // also look at every PC rate when nothing answers at the factory settings

    PortSettings over(PortSettings fallback) const;
};

struct BatchProfileResult;

struct BatchProfile {
    QString name;          // "name" in the file, else the file's base name
    QByteArray sha256;     // of the file's bytes, hexadecimal
    WritePlan plan;        // every parameter, line settings last
    QStringList leftAlone; // "baud: position 0": list positions the module documents no value for
    FactoryLine factory;
    bool applyAfterRestart = false; // the module takes new line settings only when it restarts
    QVector<QuickCheck> checks;

    // The line the module talks on once the plan is in, starting from the factory line.
    PortSettings target(const PortSettings& factoryLine) const;
    bool changesLine() const;

    // The profile in json; fileName gives the default name.
    static BatchProfileResult parse(const QByteArray& json, const QString& fileName);
    static BatchProfileResult load(const QString& path);
};

struct BatchProfileResult {
    std::optional<BatchProfile> profile;
    QString error;          // the first fault, when profile is empty: englishText(refusal)
    ProfileRefusal refusal; // the same, typed
};
