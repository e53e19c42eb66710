/*
 * Builds the text of a poll record and parses its time and elapsed cells back; the functions keep
 * no state between calls. PollCsvWriter takes its comment block, column row, data rows and verdict
 * lines from here, and PollCsvReader uses the two parse functions and the verdict key. columnRow()
 * and formatRow() walk the same header in the same order, so a change to one needs the same change
 * in the other and in the reader.
 */
#include "record/PollCsv.h"

#include <QStandardPaths>

#include <cmath>
#include <cstdlib>

namespace PollCsv {

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The sign is written once and the digits come from the magnitude: -5400 seconds are 90 minutes,
// which gives -01:30. Seconds beyond a whole minute are dropped.
QString offsetText(int offsetSeconds)
{
    const int minutes = std::abs(offsetSeconds) / 60;
    return QString(offsetSeconds < 0 ? u'-' : u'+') + twoDigits(minutes / 60) + u':' +
           twoDigits(minutes % 60);
}

// Steps of 10^-decimals as an exact integer, formatted without going through a binary fraction.
QString fixedPoint(qint64 steps, int decimals)
{
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // The sign is kept apart because the whole part can be zero: -5 steps at one decimal give "0",
    // then ".5", then the minus, so -0.5. The remainder is padded with zeros, so 2505 steps at two
    // decimals read 25.05 and not 25.5.
    const qint64 magnitude = steps < 0 ? -steps : steps;
    QString text = QString::number(magnitude / scale);
    if (decimals > 0)
        text += u'.' + QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QLatin1Char('0'));
    return steps < 0 ? u'-' + text : text;
}

} // namespace

QString formatTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + offsetText(time.offsetFromUtc());
}

QString formatElapsed(std::chrono::milliseconds elapsed)
{
    return fixedPoint(elapsed.count(), 3);
}

QString formatValue(std::optional<double> value, int decimals)
{
    // Infinity and NaN have no step to round to, so they leave an empty cell as a missing value
    // does.
    if (!value || !std::isfinite(*value))
        return QString();
    // Rounding to an integer first loses the sign of a tiny negative: -0.04 at one decimal becomes
    // 0 steps and prints 0.0.
    return fixedPoint(std::llround(*value * std::pow(10.0, decimals)), decimals);
}

QStringList headerLines(const PollCsvHeader& header)
{
    QList<QPair<QString, QString>> lines;
    lines.append({QStringLiteral("tool"), header.tool + u' ' + header.version});
    if (header.moduleId)
        lines.append({QStringLiteral("module-id"), QString::number(*header.moduleId)});
    lines.append({QStringLiteral("port"), header.port});
    lines.append({QStringLiteral("baud"), QString::number(header.baud)});
    lines.append({QStringLiteral("framing"), header.framing});
    if (header.station)
        lines.append({QStringLiteral("station"), QString::number(*header.station)});
    lines.append({QStringLiteral("started"), formatTime(header.started)});
    lines.append(header.extra);
    QStringList text;
    for (const auto& [key, value] : lines)
        text.append(QStringLiteral("# ") + key + QStringLiteral(": ") + value);
    return text;
}

QString columnRow(const PollCsvHeader& header)
{
    QStringList names{QStringLiteral("time"), QStringLiteral("elapsed_s")};
    if (header.stationColumn)
        names.append(QStringLiteral("station"));
    for (const ReadingColumn& column : header.columns)
        names.append(column.name());
    names.append(QStringLiteral("outcome"));
    return names.join(u',');
}

std::optional<QString> formatRow(const PollCsvHeader& header, const PollRow& row)
{
    // The loop below indexes row.values by the header's columns, so the sizes must agree before it
    // runs.
    if (row.values.size() != header.columns.size())
        return std::nullopt;
    QStringList cells{formatTime(row.time), formatElapsed(row.elapsed)};
    // An unknown station still takes an empty cell; leaving it out would shift the readings one
    // column to the left.
    if (header.stationColumn)
        cells.append(row.station ? QString::number(*row.station) : QString());
    for (std::size_t i = 0; i < header.columns.size(); ++i)
        cells.append(formatValue(row.values[i], header.columns[i].decimals()));
    cells.append(pollOutcomeName(row.outcome));
    return cells.join(u',');
}

QString verdictLine(const QString& text)
{
    return QStringLiteral("# ") + kVerdictKey.toString() + QStringLiteral(": ") + text;
}

std::optional<QDateTime> parseTime(QStringView text)
{
    const QDateTime time = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<std::chrono::milliseconds> parseElapsed(QStringView text)
{
    const qsizetype dot = text.indexOf(u'.');
    // At least one character must precede the dot and exactly three must follow, since the
    // fraction is taken as milliseconds: 12.345 becomes 12 * 1000 + 345.
    if (dot < 1 || text.size() - dot - 1 != 3)
        return std::nullopt;
    bool wholeOk = false;
    bool fractionOk = false;
    const qint64 whole = text.left(dot).toLongLong(&wholeOk);
    const qint64 fraction = text.mid(dot + 1).toLongLong(&fractionOk);
    if (!wholeOk || !fractionOk || whole < 0 || fraction < 0)
        return std::nullopt;
    return std::chrono::milliseconds(whole * 1000 + fraction);
}

QString defaultFileName(QDate date, std::optional<quint16> moduleId)
{
    QString name = QStringLiteral("kt70_") + date.toString(Qt::ISODate);
    if (moduleId)
        name += u'_' + QString::number(*moduleId);
    return name + QStringLiteral(".csv");
}

QString defaultFolder()
{
    const QString chosen = qEnvironmentVariable("KT70_RECORD_DIR");
    // A variable set to an empty string counts as not set.
    if (!chosen.isEmpty())
        return chosen;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace PollCsv
