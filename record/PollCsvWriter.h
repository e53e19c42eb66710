#pragma once

#include "record/PollCsvError.h"
#include "record/PollCsvHeader.h"
#include "record/PollRow.h"

#include <QFile>
#include <QString>
#include <QStringList>

// Appends a poll record to a file, one flushed row at a time, so that a crash or an unplugged disk
// loses at most the row being written. A file is never overwritten: a new or empty file gets the
// header block and the column row; an existing record with the same columns gets the header block
// again (the new run's start, port ...) and then its rows. Anything else is refused at open, before
// any polling starts.
class PollCsvWriter {
public:
    PollCsvWriter() = default;
    PollCsvWriter(const PollCsvWriter&) = delete;
    PollCsvWriter& operator=(const PollCsvWriter&) = delete;

    PollCsvError open(const QString& path, const PollCsvHeader& header);
    bool isOpen() const { return m_file.isOpen(); }
    void close();

    PollCsvError write(const PollRow& row);
    // "# verdict: ..." lines, after the last row of a soak run.
    PollCsvError writeVerdict(const QStringList& lines);

    QString path() const { return m_path; }
    const PollCsvHeader& header() const { return m_header; }
    PollCsvError error() const { return m_error; }
    // The last error with the file and the system's reason: for the window's note and kt70ctl's stderr.
    QString errorText() const;

private:
    PollCsvError checkExisting(const QString& path, bool* continued, bool* needsNewline) const;
    PollCsvError writeLines(const QStringList& lines);
    PollCsvError fail(PollCsvError error, const QString& reason = QString());

    QFile m_file;
    PollCsvHeader m_header;
    PollCsvError m_error = PollCsvError::None;
    QString m_reason;
    QString m_path;
};
