#pragma once

#include "batch/UnitRecord.h"

#include <QByteArray>
#include <QVector>

// The units of a batch as CSV (RFC 4180, UTF-8, CR LF), one row a unit: who, where, which profile,
// the verdict with its step and reason, then each parameter before, written and read back, then each
// check's reading and result. Numbers in the C locale; an empty field is a value not known.
namespace UnitCsv {

QByteArray write(const QVector<UnitRecord>& units);

} // namespace UnitCsv
