#pragma once

#include "history/HistoryEvent.h"

#include <QString>

// The history as CSV for a quality system, one row per event:
//   module_id,module,time,kind,verdict,tool,tool_version,operator,bench,line,summary,values,file,sha256
// values: "param before>written>read_back" separated by "; ", an empty part where a step had no value.
// Texts with commas, quotes or line breaks are quoted (RFC 4180).
namespace HistoryCsv {

QString headerRow();
QString row(const HistoryEvent& event);
QString valuesText(const QVector<HistoryValue>& values);

} // namespace HistoryCsv
