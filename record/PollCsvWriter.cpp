/*
 * Opens or continues a poll record and appends to it. open() checks what the path already holds,
 * gets an append descriptor, hands it to m_file and writes the comment block; write() and
 * writeVerdict() then format their lines and send them through writeLines(). The header given to
 * open() is kept and fixes the shape of each later row. Failures pass through fail(), which stores
 * the code and reason that errorText() reports.
 */
#include "record/PollCsvWriter.h"

#include "record/PollCsv.h"

#include "fileio/OutputFile.h"
#include "fileio/SystemReason.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

PollCsvError PollCsvWriter::open(const QString& path, const PollCsvHeader& header)
{
    // A record still open is closed first, so a refused open leaves the writer closed and not
    // writing to the earlier file.
    close();
    // Both members are set before the check: checkExisting() compares against m_header, and
    // errorText() names m_path.
    m_header = header;
    m_path = path;
    bool continued = false;
    bool needsNewline = false;
    if (const PollCsvError error = checkExisting(path, &continued, &needsNewline);
        error != PollCsvError::None)
        return fail(error);
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(PollCsvError::CannotOpen,
                    QStringLiteral("cannot create folder %1").arg(info.absolutePath()));
    // A FIFO without a reader is refused rather than waited on: the run must never hang at open.
    QString reason;
    OutputFile::Failure failure = OutputFile::Failure::Open;
    const int fd = OutputFile::openForAppend(path, &reason, &failure);
    if (fd < 0)
        return fail(failure == OutputFile::Failure::Write ? PollCsvError::WriteFailed
                                                          : PollCsvError::CannotOpen,
                    reason);
    // With AutoCloseHandle, m_file owns the descriptor once this succeeds. When it fails the
    // descriptor is still ours to close.
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(PollCsvError::CannotOpen, m_file.errorString());
    }
    QStringList lines;
    // A row cut off by a crash stays on a line of its own.
    if (needsNewline)
        lines.append(QString());
    lines.append(PollCsv::headerLines(header));
    if (!continued)
        lines.append(PollCsv::columnRow(header));
    const PollCsvError error = writeLines(lines);
    // A file whose header block could not be written must not take rows, so isOpen() is false
    // after any failed open.
    if (error != PollCsvError::None)
        m_file.close();
    return error;
}

void PollCsvWriter::close()
{
    if (m_file.isOpen())
        m_file.close();
}

PollCsvError PollCsvWriter::write(const PollRow& row)
{
    if (!m_file.isOpen())
        return fail(PollCsvError::NotOpen);
    const std::optional<QString> line = PollCsv::formatRow(m_header, row);
    if (!line)
        return fail(
            PollCsvError::RowShape,
            QStringLiteral("%1 values for %2 columns").arg(row.values.size()).arg(m_header.columns.size()));
    return writeLines({*line});
}

PollCsvError PollCsvWriter::writeVerdict(const QStringList& lines)
{
    if (!m_file.isOpen())
        return fail(PollCsvError::NotOpen);
    QStringList text;
    for (const QString& line : lines)
        text.append(PollCsv::verdictLine(line));
    return writeLines(text);
}

QString PollCsvWriter::errorText() const
{
    if (m_error == PollCsvError::None)
        return QString();
    QString text = m_path + QStringLiteral(": ") + describe(m_error);
    if (!m_reason.isEmpty())
        text += QStringLiteral(" (") + m_reason + u')';
    return text;
}

// Whether path already holds a record to continue, and whether its last line was cut off.
PollCsvError PollCsvWriter::checkExisting(const QString& path, bool* continued, bool* needsNewline) const
{
    QFile existing(path);
    // A folder fails at open with the reason; a FIFO or a device holds no record to continue, and
    // opening one to read could wait for a writer.
    if (!existing.exists() || OutputFile::kindOf(path) != OutputFile::Kind::Regular)
        return PollCsvError::None;
    if (!existing.open(QIODevice::ReadOnly))
        return PollCsvError::CannotOpen;
    if (existing.size() == 0)
        return PollCsvError::None;
    // The first line that is neither blank nor a comment decides, so the rows after it are not
    // read.
    while (!existing.atEnd()) {
        const QString line = QString::fromUtf8(existing.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The comparison is on the exact text: the same readings in another order, at another
        // resolution or without the station column count as different.
        if (line != PollCsv::columnRow(m_header))
            return line.startsWith(QStringLiteral("time,")) ? PollCsvError::ColumnsDiffer
                                                            : PollCsvError::NotAPollRecord;
        *continued = true;
        break;
    }
    // A file with nothing but comments and blank lines ends up here and is refused.
    if (!*continued)
        return PollCsvError::NotAPollRecord;
    // The size is not zero at this point, so there is a last byte to look at.
    existing.seek(existing.size() - 1);
    char last = 0;
    *needsNewline = existing.getChar(&last) && last != '\n';
    return PollCsvError::None;
}

PollCsvError PollCsvWriter::writeLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    // Cleared so that a value left by an earlier call is not passed on as the reason for this
    // failure.
    errno = 0;
    // QFile buffers, so the flush is what hands the bytes to the system, and its failure counts as
    // a failed write.
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        return fail(PollCsvError::WriteFailed, SystemReason::of(m_file, errno));
    // A successful write clears the error of an earlier one, so error() speaks of the latest
    // attempt.
    m_error = PollCsvError::None;
    m_reason.clear();
    return PollCsvError::None;
}

PollCsvError PollCsvWriter::fail(PollCsvError error, const QString& reason)
{
    m_error = error;
    m_reason = reason;
    return error;
}
