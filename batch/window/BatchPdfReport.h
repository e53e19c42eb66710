#pragma once

#include "batch/UnitRecord.h"

#include <QString>
#include <QVector>

// The printable summary of a batch: a header (profile, hash, operator, bench, time span), the counts
// and the yield, then every failed unit with its step and reason. A4, drawn with QPdfWriter.
namespace BatchPdfReport {

// One line of the page, top to bottom, before it is drawn.
struct Line {
    QString text;
    int pointSize = 10;
    bool bold = false;
    bool gapBefore = false;
};
QVector<Line> lines(const QVector<UnitRecord>& units);

// False, with the reason in error, when the file cannot be written.
bool write(const QString& path, const QVector<UnitRecord>& units, QString* error = nullptr);

} // namespace BatchPdfReport
