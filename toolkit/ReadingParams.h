#pragma once

#include "device/Param.h"
#include "record/ReadingColumn.h"

#include <QVector>

// The register each reading column of a poll record is read from: CH1 and CH2 from their tenths or
// hundredths registers, the module temperature from its one tenths register.
Param paramFor(const ReadingColumn& column);
QVector<Param> paramsFor(const ReadingColumns& columns);
