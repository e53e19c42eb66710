/*
 * Appends calibrations to a CSV file without touching the rows already there. append() first
 * checks that an existing file starts with the expected header, then collects all the bytes to
 * add, and only then opens the file for writing, so a refused file is never modified. headerRow()
 * and formatRow() must list the same columns in the same order, because the log's importer reads
 * cells by position.
 */
#include "calibrate/CalibrationLog.h"

#include "fileio/OutputFile.h"
#include "fileio/SystemReason.h"

#include "record/PollCsv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <unistd.h>

namespace {

QString fixed(double v, int decimals)
{
    return PollCsv::formatValue(v, decimals);
}

QString optionalFixed(std::optional<double> v, int decimals)
{
    return PollCsv::formatValue(v, decimals);
}

} // namespace

CalibrationLog::CalibrationLog(QString path) : m_path(std::move(path)) {}

QString CalibrationLog::defaultPath()
{
    return QDir(PollCsv::defaultFolder()).filePath(QString::fromLatin1(kFileName));
}

// This text is also how a log is recognised: append() and the importer compare the first line with
// it exactly, so changing a column name makes existing logs unacceptable to both.
QString CalibrationLog::headerRow()
{
    return QStringLiteral(
        "time,module_id,channel,ref1_c,ohms1,ref2_c,ohms2,old_b,old_offset_c,new_b,new_offset_c,"
        "zero_at_c,check_ref_c,residual_c");
}

QString CalibrationLog::formatRow(const CalibrationRecord& r)
{
    return QStringList{
        PollCsv::formatTime(r.time),
        QString::number(r.moduleId),
        QString::number(r.channel),
        fixed(r.point1.referenceCelsius, 2),
        fixed(r.point1.ohms, 1),
        fixed(r.point2.referenceCelsius, 2),
        fixed(r.point2.ohms, 1),
        QString::number(r.before.bValue),
        fixed(r.before.offsetCelsius(), 1),
        QString::number(r.after.bValue),
        fixed(r.after.offsetCelsius(), 1),
        fixed(r.zeroAtCelsius, 2),
        optionalFixed(r.checkReferenceCelsius, 2),
        optionalFixed(r.residualCelsius, 2),
    }
        .join(u',');
}

bool CalibrationLog::append(const CalibrationRecord& record, QString* error) const
{
    const auto failed = [&](const QString& why) {
        if (error)
            *error = m_path + QStringLiteral(": ") + why;
        return false;
    };
    QByteArray bytes;
    QFile file(m_path);
    // Only a regular file holds earlier rows; opening a FIFO to read them would wait for a writer.
    const bool regular = OutputFile::kindOf(m_path) == OutputFile::Kind::Regular;
    // An existing but empty file is treated like a new one and gets the header.
    if (regular && file.exists() && file.size() > 0) {
        if (!file.open(QIODevice::ReadOnly))
            return failed(file.errorString());
        // trimmed() drops the line ending, so a log saved with CR LF still matches.
        if (QString::fromUtf8(file.readLine()).trimmed() != headerRow())
            return failed(QStringLiteral("not a calibration log; pick another file"));
        // If the last row lost its newline, one is added first; otherwise the new row's time would
        // run on from the old row's last cell.
        file.seek(file.size() - 1);
        char last = 0;
        if (file.getChar(&last) && last != '\n')
            bytes += '\n';
        file.close();
    } else {
        bytes += headerRow().toUtf8() + '\n';
    }
    bytes += formatRow(record).toUtf8() + '\n';
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return failed(QStringLiteral("cannot create the folder"));
    QString reason;
    const int fd = OutputFile::openForAppend(m_path, &reason);
    if (fd < 0)
        return failed(reason);
    QFile out;
    // On success QFile owns the descriptor and closes it when destroyed. On failure it is still
    // ours, so it is closed by hand.
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failed(out.errorString());
    }
    // Cleared so that a code left by an earlier call is not reported as the cause of this failure.
    errno = 0;
    // QFile buffers the bytes, so a full disk may show only at flush(); checking write() alone
    // would miss it.
    if (out.write(bytes) != bytes.size() || !out.flush())
        return failed(SystemReason::of(out, errno));
    return true;
}
