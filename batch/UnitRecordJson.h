#pragma once

#include "batch/UnitRecord.h"

#include <QJsonObject>

// One unit's record as a JSON object, for a plant's central store (published over MQTT): the same
// facts as its database row, parameters by their command-line names, values in their units.
QJsonObject unitRecordJson(const UnitRecord& unit);
