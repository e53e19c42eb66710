/*
 * Reads a poll record back into runs, columns and rows. parse() goes through the text once:
 * comment lines build up runs, the first other line must be the column row, and each later one
 * becomes a row or a malformed line number. Rows of all runs lie in one list, and a run knows only
 * the index where its own begin. The column row has to come before the data, because parseRow()
 * counts and places cells by the columns parseColumns() found. header() turns a run's text entries
 * into typed fields on request.
 */
#include "record/PollCsvReader.h"

#include "record/PollCsv.h"

#include <QFile>

QString PollCsvRun::value(const QString& key) const
{
    // With a repeated key the first entry wins. A missing key and a key without a value both give
    // an empty string.
    for (const auto& [k, v] : meta) {
        if (k == key)
            return v;
    }
    return QString();
}

PollCsvHeader PollCsvContent::header(int run) const
{
    PollCsvHeader h;
    h.columns = columns;
    h.stationColumn = stationColumn;
    // A run that does not exist still gets the columns, with the other fields at their defaults.
    if (run < 0 || run >= runs.size())
        return h;
    const PollCsvRun& r = runs[run];
    static const QStringList kKnown{QStringLiteral("tool"),    QStringLiteral("module-id"),
                                    QStringLiteral("port"),    QStringLiteral("baud"),
                                    QStringLiteral("framing"), QStringLiteral("station"),
                                    QStringLiteral("started")};
    const QString tool = r.value(QStringLiteral("tool"));
    // The version follows the last space, so a tool name may hold spaces itself; without any space
    // the whole text is the tool and the version is empty.
    const qsizetype space = tool.lastIndexOf(u' ');
    h.tool = space < 0 ? tool : tool.left(space);
    h.version = space < 0 ? QString() : tool.mid(space + 1);
    bool ok = false;
    // An ID above 65535 is left out, as the cast to quint16 would turn it into another module's
    // number.
    if (const uint id = r.value(QStringLiteral("module-id")).toUInt(&ok); ok && id <= 0xFFFF)
        h.moduleId = quint16(id);
    h.port = r.value(QStringLiteral("port"));
    // A missing or unreadable baud line gives 0 here, not the struct's default of 9600.
    h.baud = r.value(QStringLiteral("baud")).toUInt();
    h.framing = r.value(QStringLiteral("framing"));
    if (const int station = r.value(QStringLiteral("station")).toInt(&ok); ok)
        h.station = station;
    h.started = PollCsv::parseTime(r.value(QStringLiteral("started"))).value_or(QDateTime());
    for (const auto& entry : r.meta) {
        if (!kKnown.contains(entry.first))
            h.extra.append(entry);
    }
    return h;
}

std::optional<PollCsvContent> PollCsvReader::readFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    return parse(QString::fromUtf8(file.readAll()), error);
}

std::optional<PollCsvContent> PollCsvReader::parse(const QString& text, QString* error)
{
    PollCsvContent content;
    bool haveColumns = false;
    bool inBlock = false; // the last line was a comment of a header block
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            const QString body = line.mid(1).trimmed();
            const qsizetype colon = body.indexOf(QStringLiteral(": "));
            const QString key = colon < 0 ? body : body.left(colon);
            const QString value = colon < 0 ? QString() : body.mid(colon + 2);
            // A verdict belongs to the latest run and ends its block, so a comment after it opens
            // a new run. Before any run exists, the key is stored as an ordinary entry.
            if (key == PollCsv::kVerdictKey && !content.runs.isEmpty()) {
                content.runs.last().verdicts.append(value);
                inBlock = false;
                continue;
            }
            if (!inBlock) {
                // The row count so far is the index of the run's first row: if five rows precede
                // the second block, its firstRow is 5. It equals rows.size() when no row follows.
                content.runs.append(PollCsvRun{{}, content.rows.size(), {}});
                inBlock = true;
            }
            content.runs.last().meta.append({key, value});
            continue;
        }
        inBlock = false;
        if (!haveColumns) {
            if (!parseColumns(line, &content)) {
                if (error)
                    *error = QStringLiteral("line %1: not a poll record's column row").arg(i + 1);
                return std::nullopt;
            }
            haveColumns = true;
            continue;
        }
        // A bad row does not stop the reading; its line number is noted, counted over the whole
        // text with blank and comment lines included.
        if (std::optional<PollRow> row = parseRow(line, content))
            content.rows.push_back(std::move(*row));
        else
            content.malformedLines.append(i + 1);
    }
    if (!haveColumns) {
        if (error)
            *error = QStringLiteral("no column row");
        return std::nullopt;
    }
    return content;
}

bool PollCsvReader::parseColumns(const QString& line, PollCsvContent* content)
{
    QStringList names = line.split(u',');
    // The size is tested first because taking from an empty list is not allowed. Each take also
    // removes the name, so time,elapsed_s,ch1,ch2,outcome leaves ch1,ch2 for the code below.
    if (names.size() < 3 || names.takeFirst() != QLatin1String("time") ||
        names.takeFirst() != QLatin1String("elapsed_s") || names.takeLast() != QLatin1String("outcome"))
        return false;
    if (!names.isEmpty() && names.first() == QLatin1String("station")) {
        content->stationColumn = true;
        names.removeFirst();
    }
    for (const QString& name : names) {
        const std::optional<ReadingColumn> column = ReadingColumn::fromName(name);
        if (!column)
            return false;
        content->columns.push_back(*column);
    }
    return true;
}

std::optional<PollRow> PollCsvReader::parseRow(const QString& line, const PollCsvContent& content)
{
    const QStringList cells = line.split(u',');
    // Time, elapsed and outcome are the three fixed cells; with a station column and two readings
    // a row must have six.
    const qsizetype expected = 3 + (content.stationColumn ? 1 : 0) + qsizetype(content.columns.size());
    if (cells.size() != expected)
        return std::nullopt;
    PollRow row;
    const std::optional<QDateTime> time = PollCsv::parseTime(cells[0]);
    const auto elapsed = PollCsv::parseElapsed(cells[1]);
    const std::optional<PollOutcome> outcome = pollOutcomeFromName(cells.last());
    if (!time || !elapsed || !outcome)
        return std::nullopt;
    row.time = *time;
    row.elapsed = *elapsed;
    row.outcome = *outcome;
    qsizetype cell = 2;
    bool ok = true;
    if (content.stationColumn) {
        // An empty station cell is valid and leaves row.station unset, with ok still true.
        if (!cells[cell].isEmpty())
            row.station = cells[cell].toInt(&ok);
        if (!ok)
            return std::nullopt;
        ++cell;
    }
    for (std::size_t i = 0; i < content.columns.size(); ++i, ++cell) {
        if (cells[cell].isEmpty()) {
            row.values.push_back(std::nullopt);
            continue;
        }
        // An empty cell was a missed reading, but text that is not a number rejects the whole row.
        row.values.push_back(cells[cell].toDouble(&ok));
        if (!ok)
            return std::nullopt;
    }
    return row;
}
