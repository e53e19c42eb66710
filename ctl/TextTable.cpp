/*
 * Lays out the table in two passes: the header and rows are measured first, because a column's
 * width is known only after its last row, and then appended line by line.
 */
#include "ctl/TextTable.h"

#include <algorithm>

QString TextTable::text() const
{
    QList<qsizetype> widths(m_header.size(), 0);
    const auto measure = [&widths](const QStringList& cells) {
        for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], cells[i].size());
    };
    measure(m_header);
    for (const QStringList& row : m_rows)
        measure(row);

    QString out;
    const auto append = [&](const QStringList& cells) {
        QString line;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const bool last = i + 1 == cells.size();
            // A widest cell of 5 gives a field of 7. value() yields 0 for a column beyond the
            // header, which has no measured width.
            line += last ? cells[i] : cells[i].leftJustified(widths.value(i) + 2);
        }
        // A blank last cell must not leave padding at the end of the line.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out += line + QLatin1Char('\n');
    };
    append(m_header);
    for (const QStringList& row : m_rows)
        append(row);
    return out;
}
