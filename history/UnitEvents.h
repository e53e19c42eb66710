#pragma once

#include "history/HistoryEvent.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// A batch unit as an event of its module, read from the batch's tables (units, unit_values,
// unit_checks): for the units already in a file when it is migrated, for each unit a batch records, and
// for the units of another batch database that is imported.
namespace UnitEvents {

struct Tool {
    QString name;
    QString version;
};

// The unit's row as an event; nothing for a unit without a module ID (it never answered) or a row that
// is not there, with the reason in *error when reading failed.
std::optional<HistoryEvent> event(QSqlDatabase db, qint64 unitRow, QString* error);
// The unit's event, written on the same connection (and so in its transaction); true also when the unit
// has no ID and so no event.
bool insertEvent(QSqlDatabase db, qint64 unitRow, const Tool& tool, QString* error,
                 std::optional<HistoryEvent>* written = nullptr);
// A unit is the same unit in any copy of its database: its batch, its start and its module.
QString sourceKey(const QString& batch, const QString& time, quint16 moduleId);

} // namespace UnitEvents
