#pragma once

#include <QStringList>
#include <QTextStream>

// "kt70ctl log show FILE [--from TIME] [--to TIME] [--station N] [--outcome K[,K...]]": prints the
// log as a table. args are the words after "log show". TIME is an ISO date-time
// ("2026-12-31T08:00:00", "2026-12-31 08:00" or a date alone; with an offset such as "+08:00" or
// "Z" it is an instant). Exit codes: 0 printed, 1 the file cannot be read, 2 bad usage.
int showLog(const QStringList& args, QTextStream& out, QTextStream& err);

namespace LogShow {
constexpr int kExitOk = 0;
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;
} // namespace LogShow
