/*
 * Gives each PollCsvError its English phrase, which PollCsvWriter::errorText() puts between the
 * file's path and the system's reason.
 */
#include "record/PollCsvError.h"

QString describe(PollCsvError error)
{
    switch (error) {
    case PollCsvError::None:
        return QStringLiteral("no error");
    case PollCsvError::CannotOpen:
        return QStringLiteral("cannot open the file for writing");
    case PollCsvError::NotAPollRecord:
        return QStringLiteral("the file exists and is not a poll record; pick another file");
    case PollCsvError::ColumnsDiffer:
        return QStringLiteral("the file records other readings; pick another file");
    case PollCsvError::RowShape:
        return QStringLiteral("a row does not match the record's columns");
    case PollCsvError::WriteFailed:
        return QStringLiteral("writing to the file failed");
    case PollCsvError::NotOpen:
        return QStringLiteral("no file is open");
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new enumerator has no phrase here.
    return QString();
}
