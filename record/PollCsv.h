#pragma once

#include "record/PollCsvHeader.h"
#include "record/PollRow.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <optional>

// The one CSV layout of polled readings, shared by kt70ctl monitor, the trend window and the chamber
// run:
//
//   # tool: kt70ctl 1.2.0
//   # module-id: 23100
//   # port: COM3
//   # baud: 9600
//   # framing: 8N1
//   # station: 1
//   # started: 2026-12-31T08:15:02.345+01:00
//   time,elapsed_s,ch1,ch2,outcome
//   2026-12-31T08:15:02.345+01:00,0.000,25.3,24.6,ok
//   2026-12-31T08:15:03.345+01:00,1.000,,,no-reply
//   # verdict: PASS
//
// Times are local with their UTC offset and milliseconds; elapsed seconds have three decimals; each
// reading has the decimals of its resolution and is empty when the poll did not get it. A chamber
// run adds a station column after elapsed_s. A record that is continued later repeats its comment
// block (the new run's start, port ...) but not its column row, so the file stays one table.
namespace PollCsv {

inline constexpr QStringView kVerdictKey = u"verdict";

// 2026-12-31T08:15:02.345+01:00, from the offset the time carries.
QString formatTime(const QDateTime& time);
QString formatElapsed(std::chrono::milliseconds elapsed);
// Rounded to the step of the resolution; "-0.0" never appears.
QString formatValue(std::optional<double> value, int decimals);

QStringList headerLines(const PollCsvHeader& header);
QString columnRow(const PollCsvHeader& header);
// Nothing when the row holds another number of values than the header has reading columns.
std::optional<QString> formatRow(const PollCsvHeader& header, const PollRow& row);
QString verdictLine(const QString& text);

std::optional<QDateTime> parseTime(QStringView text);
std::optional<std::chrono::milliseconds> parseElapsed(QStringView text);

// kt70_2026-12-31_23100.csv, or kt70_2026-12-31.csv before the ID is known.
QString defaultFileName(QDate date, std::optional<quint16> moduleId);
// $KT70_RECORD_DIR when set (the demo keeps its records apart), else the user's documents folder.
QString defaultFolder();

} // namespace PollCsv
