#include "trafficlog/TrafficLogReader.h"

#include <QFile>
#include <QStringList>
#include <array>

namespace {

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

bool isWallClock(const QDateTime& time)
{
    return time.timeSpec() == Qt::LocalTime;
}

bool before(const TrafficEntry& e, const QDateTime& limit)
{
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

QString meaning(const TrafficEntry& e)
{
    QStringList parts;
    if (!e.value.isEmpty())
        parts << e.value;
    if (e.exceptionCode >= 0)
        parts << QStringLiteral("code %1").arg(e.exceptionCode);
    if (!e.detail.isEmpty())
        parts << e.detail;
    return parts.join(QStringLiteral("; ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QStringList rowCells(const TrafficEntry& e)
{
    return {e.localTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
            directionKeyword(e.direction),
            e.port,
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
        row += last ? cells[int(i)] : cells[int(i)].leftJustified(width) + QStringLiteral("  ");
    }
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
    Result r;
    while (!device.atEnd()) {
        QByteArray line = device.readLine();
        if (!line.endsWith('\n')) {
            r.cutLastLine = true;
            break;
        }
        line.chop(line.endsWith("\r\n") ? 2 : 1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (const auto entry = fromLogLine(line))
            r.entries << *entry;
        else
            ++r.skippedLines;
    }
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
    QList<QStringList> rows;
    int bytesWidth = int(qstrlen(kColumns[6].heading));
    for (const TrafficEntry& e : entries) {
        rows << rowCells(e);
        bytesWidth = std::max(bytesWidth, int(rows.last()[6].size()));
    }
    QStringList headings;
    for (const TableColumn& c : kColumns)
        headings << QLatin1String(c.heading);
    QString table = formatRow(headings, bytesWidth);
    for (const QStringList& cells : rows)
        table += formatRow(cells, bytesWidth);
    return table;
}
