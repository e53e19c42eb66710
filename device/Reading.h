#pragma once

#include "device/RegisterMap.h"

#include <QVector>
#include <QtGlobal>

#include <optional>

// One register as read, typed: text is made by whoever shows it (plainText() for a terminal).
struct Reading {
    Param param = Param::Ch1;
    Quantity quantity = Quantity::Temperature;
    int channel = 0;
    quint16 raw = 0;
    int decimals = 0;
    double value = 0; // raw / 10^decimals, or the list value
    Unit unit = Unit::None;
    bool fault = false;

    static Reading of(Param param, quint16 raw);
};

struct ReadResult {
    Outcome outcome;
    QVector<Reading> readings; // in register order; those read before a failure when it failed
    std::optional<Reading> find(Param param) const;
};

struct WriteResult {
    Outcome outcome;
    Param param = Param::Address;
    quint16 raw = 0;                 // the word written
    double value = 0;                // the value it stands for
    std::optional<Reading> readBack; // writeAndVerify on a parameter that leaves the line as it was
};

struct WriteManyResult {
    Outcome outcome;             // the first failure, or Ok
    QVector<WriteResult> writes; // those done, in the order given
};
