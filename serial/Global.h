#pragma once

#include <QString>
#include <QtGlobal>

// The baud table: decimal text of each rate the serial library knows and its baud code.
namespace Global {

constexpr int kBaudEntries = 20;

// Fills the table once; later calls do nothing.
void InitTables();
// The library's code for a rate in bit/s, -1 for a rate it does not know (43000, 56000).
qint32 GetBaudCode(qint32 baud);

const QString& BaudStr(int i);
qint16 BaudCode(int i);

} // namespace Global
