/*
 * Reads a traffic log line by line, picks entries by time, station and outcome, and lays them out
 * as a text table. Both read() forms end in scan(), which cuts the device into lines, counts what
 * it passes over and hands each parsed entry to its visitor. The table is built from rowCells()
 * and formatRow(), which pair cells with kColumns by position. To print without holding the
 * entries, take the widest bytesWidth() in one pass, then give that same width to tableHeading()
 * and each tableRow().
 */
#include "trafficlog/TrafficLogReader.h"

#include "base/HexText.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>

namespace {

// The bytes column has width 0 as well, though it is not the last: formatRow() gives it the width
// its caller measured.
struct TableColumn {
    const char* heading;
    int width; // 0: the last column, as wide as its text
};

// time, dir, port, line, station, outcome, bytes, what it meant
constexpr std::array kColumns{
    TableColumn{"time", 23}, TableColumn{"dir", 3},          TableColumn{"port", 6},
    TableColumn{"line", 10}, TableColumn{"stn", 3},          TableColumn{"outcome", 13},
    TableColumn{"bytes", 0}, TableColumn{"value/detail", 0},
};

// The wall-clock reading of a time, its zone dropped: what the technician read off the log.
QDateTime wallTime(const QDateTime& time)
{
    return QDateTime(time.date(), time.time());
}

// Qt gives a time built without an offset or zone the spec LocalTime, which is how a limit in
// wall-clock form is told from an instant.
bool isWallClock(const QDateTime& time)
{
    return time.timeSpec() == Qt::LocalTime;
}

bool before(const TrafficEntry& e, const QDateTime& limit)
{
    // Against a limit of 10:00 without offset, an entry written as 10:00 is equal, whatever zone
    // the log came from. The comparison is strict, so that an entry right on the limit is kept.
    if (isWallClock(limit))
        return wallTime(e.localTime()) < limit;
    return e.utcMs < limit.toMSecsSinceEpoch();
}

bool after(const TrafficEntry& e, const QDateTime& limit)
{
    if (isWallClock(limit))
        return wallTime(e.localTime()) > limit;
    return e.utcMs > limit.toMSecsSinceEpoch();
}

// Joins what is there in a fixed order: value, exception code, detail. A negative code means none,
// so code 0 would be shown. Code 2 with the detail "no data" gives "code 2; no data".
QString meaning(const TrafficEntry& e)
{
    QStringList parts;
    if (!e.value.isEmpty())
        parts << e.value;
    if (e.exceptionCode >= 0)
        parts << QStringLiteral("code %1").arg(e.exceptionCode);
    if (!e.detail.isEmpty())
        parts << e.detail;
    // The tool's own details break lines; a line end is read as a space, anything else is escaped.
    return TrafficLogReader::shown(
        parts.join(QStringLiteral("; ")).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

// C0 controls, DEL with the C1 controls, line and paragraph separators, then the marks,
// embeddings, overrides and isolates that steer text direction.
bool isUnsafe(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
           c == 0x061C;
}

// The order must be that of kColumns, since formatRow() takes cell i for column i. A negative
// station leaves its cell blank.
QStringList rowCells(const TrafficEntry& e)
{
    return {e.localTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
            directionKeyword(e.direction),
            TrafficLogReader::shown(e.port),
            lineSettingsText(e),
            e.station >= 0 ? QString::number(e.station) : QString(),
            outcomeKeyword(e.outcome),
            hexBytes(e.bytes),
            meaning(e)};
}

QString formatRow(const QStringList& cells, int bytesWidth)
{
    QString row;
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const bool last = i + 1 == kColumns.size();
        const int width = kColumns[i].width > 0 ? kColumns[i].width : (last ? 0 : bytesWidth);
        // leftJustified() pads but does not cut, so a cell wider than its column pushes the rest
        // of its row to the right instead of losing text.
        row += last ? cells[int(i)] : cells[int(i)].leftJustified(width) + QStringLiteral("  ");
    }
    // trimmed() takes off the padding that would trail when the last cell is empty.
    return row.trimmed() + QLatin1Char('\n');
}

} // namespace

bool TrafficLogReader::Filter::matches(const TrafficEntry& e) const
{
    if (from && before(e, *from))
        return false;
    if (to && after(e, *to))
        return false;
    if (station && e.station != *station)
        return false;
    // An empty set of outcomes means no limit, not that nothing matches.
    return outcomes.empty() || outcomes.count(e.outcome) > 0;
}

TrafficLogReader::Result TrafficLogReader::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Result r;
        r.error = LogError::FileUnreadable;
        return r;
    }
    return read(file);
}

TrafficLogReader::Result TrafficLogReader::read(QIODevice& device)
{
    QList<TrafficEntry> entries;
    // The visitor fills a list of its own because the Result only exists once scan() returns; the
    // list is moved in afterwards.
    Result r = scan(device, [&entries](const TrafficEntry& e) { entries << e; });
    r.entries = std::move(entries);
    return r;
}

// A line goes to the visitor only after its end was seen. Empty lines and lines starting with '#'
// count neither as entries nor as skipped.
TrafficLogReader::Result TrafficLogReader::scan(QIODevice& device,
                                                const std::function<void(const TrafficEntry&)>& visit)
{
    Result r;
    bool tooLong = false; // inside a line past kMaxLineBytes: skipped to its end
    while (!device.atEnd()) {
        // One byte more than the limit leaves room for the line end. A piece without '\n' is thus
        // either the cut end of the file or part of a line that is too long.
        QByteArray line = device.readLine(kMaxLineBytes + 1);
        if (!line.endsWith('\n')) {
            if (device.atEnd()) {
                r.cutLastLine = true;
                break;
            }
            tooLong = true;
            continue;
        }
        // This piece ends the long line. A line of 200,000 bytes comes in four pieces and is
        // counted once, here; without the reset the good line after it would be dropped too.
        if (std::exchange(tooLong, false)) {
            ++r.skippedLines;
            continue;
        }
        // The file is opened without Qt's text mode, so a Windows line end arrives as two bytes
        // and both must go before parsing.
        line.chop(line.endsWith("\r\n") ? 2 : 1);
        if (line == logHeaderLine())
            r.hasHeader = true;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (const auto entry = fromLogLine(line)) {
            ++r.entryCount;
            visit(*entry);
        } else {
            ++r.skippedLines;
        }
    }
    if (tooLong)
        r.cutLastLine = true;
    return r;
}

QList<TrafficEntry> TrafficLogReader::filtered(const QList<TrafficEntry>& entries, const Filter& filter)
{
    QList<TrafficEntry> kept;
    for (const TrafficEntry& e : entries) {
        if (filter.matches(e))
            kept << e;
    }
    return kept;
}

QString TrafficLogReader::formatTable(const QList<TrafficEntry>& entries)
{
    int width = 0;
    for (const TrafficEntry& e : entries)
        width = std::max(width, bytesWidth(e));
    QString table = tableHeading(width);
    for (const TrafficEntry& e : entries)
        table += tableRow(e, width);
    return table;
}

int TrafficLogReader::bytesWidth(const TrafficEntry& entry)
{
    return int(hexBytes(entry.bytes).size());
}

QString TrafficLogReader::tableHeading(int width)
{
    QStringList headings;
    for (const TableColumn& c : kColumns)
        headings << QLatin1String(c.heading);
    // Never narrower than the heading "bytes", so with a width of 0 the column is 5 wide.
    // tableRow() applies the same minimum, or the rows would not line up with the heading.
    return formatRow(headings, std::max(width, int(qstrlen(kColumns[6].heading))));
}

QString TrafficLogReader::tableRow(const TrafficEntry& entry, int width)
{
    return formatRow(rowCells(entry), std::max(width, int(qstrlen(kColumns[6].heading))));
}

QString TrafficLogReader::shown(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Going by code points keeps a character outside the 16-bit range whole, where single QChars
    // would split it in two.
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\\')
            out += QStringLiteral("\\\\");
        else if (!isUnsafe(c))
            out += QString::fromUcs4(&c, 1);
        else if (c < 0x100)
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
    return out;
}
