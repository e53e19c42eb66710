#pragma once

#include "device/Param.h"
#include "protocol/InputError.h"
#include "protocol/RequestTable.h"

#include <QString>
#include <QVector>
#include <optional>

// The panels' operations, one row per button: what the button sends and how the reply it awaits fills
// the panels. The window keeps a read's PendingCmd while it waits, and finds the row again by it.
// Register numbers, scales, fault marks and list lengths come from the device core's register map.

// A register a read asks for and the box its reply fills.
struct ReadTarget {
    Param param;
    std::optional<Param> ticked; // read instead while temp_High is ticked
    QString field;
};

// A word a write sends: a typed number from a box, or the selected position of a list.
struct WriteOperand {
    Param param;
    QString field;
    std::optional<ValueKind> typed; // nullopt: list position
};

struct Operation {
    enum class Action { Read, Write, Reset };
    QString button;    // object name, e.g. "Command8"
    const char* label; // untranslated, context "RequestTable"; empty for the Reset buttons
    Action action;
    qint32 pendingCmd;              // reads: the code their reply is decoded by; writes await 0
    QVector<ReadTarget> reads;      // adjacent registers, in register order
    QVector<WriteOperand> writes;   // adjacent registers; one: write single register, more: multiple
    QVector<FieldChange> changes;   // applied in order before sending
    bool calibrationColour = false; // with temp_High, readings outside 24.95..25.05 °C are marked red

    // The first register a read asks for, or the first a write writes.
    quint16 firstRegister(bool tempHigh) const;
};

// Every operation, in the order of the panels' buttons.
const QVector<Operation>& operations();
const Operation* operationOfButton(const QString& button);
// The read whose reply the window awaits under this PendingCmd; nullptr for codes that decode nothing.
const Operation* operationAwaiting(qint32 pendingCmd);
