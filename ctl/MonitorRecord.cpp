/*
 * Translates column names and line data into one record header and uses it for the column row, the
 * stdout lines and the file, so that all three share the same columns in the same order. The
 * header is filled in the constructor, before a file can be opened.
 */
#include "ctl/MonitorRecord.h"

#include "record/PollCsv.h"
#include "record/PollCsvWriter.h"

struct MonitorRecord::Impl {
    PollCsvHeader header;
    PollCsvWriter writer;
};

bool MonitorRecord::isColumn(const QString& name)
{
    return ReadingColumn::fromName(name).has_value();
}

MonitorRecord::MonitorRecord(const QStringList& columns, const Line& line) : m(std::make_unique<Impl>())
{
    PollCsvHeader& h = m->header;
    h.tool = QStringLiteral("kt70ctl");
    h.moduleId = line.moduleId;
    h.port = line.port;
    h.baud = line.baud;
    h.framing = line.framing;
    h.station = line.station;
    h.started = QDateTime::currentDateTime();
    h.extra.append({QStringLiteral("interval"), line.interval});
    for (const QString& name : columns) {
        // Unknown names are skipped silently and leave the header with fewer columns than names
        // given, so check names with isColumn() first.
        if (const std::optional<ReadingColumn> column = ReadingColumn::fromName(name))
            h.columns.push_back(*column);
    }
}

MonitorRecord::~MonitorRecord() = default;

QString MonitorRecord::columnRow() const
{
    return PollCsv::columnRow(m->header);
}

QString MonitorRecord::rowText(const PollRow& row) const
{
    // A row that cannot be formatted gives an empty string and no error.
    return PollCsv::formatRow(m->header, row).value_or(QString());
}

bool MonitorRecord::openFile(const QString& path, QString* error)
{
    if (m->writer.open(path, m->header) == PollCsvError::None)
        return true;
    *error = m->writer.errorText();
    return false;
}

bool MonitorRecord::isFileOpen() const
{
    return m->writer.isOpen();
}

bool MonitorRecord::write(const PollRow& row, QString* error)
{
    // No open file counts as success, so rows can be passed here whether or not a file was asked
    // for. error is written on failure only and must not be null then.
    if (!m->writer.isOpen() || m->writer.write(row) == PollCsvError::None)
        return true;
    *error = m->writer.errorText();
    return false;
}

void MonitorRecord::close()
{
    m->writer.close();
}
