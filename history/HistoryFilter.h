#pragma once

#include "history/HistoryEvent.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Which events a query returns: one module's or all, from a time on, of one kind, with one verdict.
struct HistoryFilter {
    std::optional<quint16> moduleId;
    std::optional<QDateTime> since;
    std::optional<HistoryKind> kind;
    QString verdict; // "PASS", "FAIL"; empty for any
};
