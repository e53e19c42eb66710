#pragma once

#include "device/Assignment.h"

#include "device/Outcome.h"
#include "device/Param.h"

#include <QList>
#include <QVector>

// What `write` and `apply` will send, checked in full before the first request: every name known,
// every parameter writable, every value inside its documented range. The writes that change how the
// module talks (station address, framing, baud rate) come last, so that everything else is still
// written on the line the technician named.
struct PlannedWrite {
    Param param;
    quint16 raw = 0;
    double value = 0;
};

struct WritePlan {
    QVector<PlannedWrite> writes;
    std::optional<Outcome> error; // the first refusal: UnknownParameter, ReadOnly or BadValue

    bool ok() const { return !error; }
    static WritePlan from(const QList<Assignment>& assignments);
};
