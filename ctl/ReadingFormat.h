#pragma once

#include "device/Reading.h"

#include <QJsonValue>
#include <QString>
#include <QVector>

// Readings made into text at the last step: a table for a terminal, JSON and CSV for scripts.
// Values are in their units (°C, Ω, bit/s, a word for the parity) unless raw is asked for, when
// they are the register's word as the module holds it (signed where the register is).
namespace ReadingFormat {

enum class Style { Table, Json, Csv };

// "25.3", "9600", "even", "fault"; the raw word with raw.
QString valueText(const Reading& r, bool raw);
// The value in the table: as valueText, but the module ID as "23100 (0x5A3C)", decimal and hex.
QString tableText(const Reading& r, bool raw);
// The value for JSON: a number, a word for list positions that name one (parity), null for a fault.
QJsonValue jsonValue(const Reading& r, bool raw);

// PARAM VALUE UNIT lines.
QString table(const QVector<Reading>& readings, bool raw);
// One object keyed by parameter name: {"ch1": 25.3, "parity": "none"}.
QString json(const QVector<Reading>& readings, bool raw);
// param,value,unit rows under that header.
QString csv(const QVector<Reading>& readings, bool raw);
QString format(Style style, const QVector<Reading>& readings, bool raw);

} // namespace ReadingFormat
