#pragma once

#include <QString>

// Why a poll record could not be opened or written.
enum class PollCsvError {
    None,
    CannotOpen,     // the file cannot be created or opened for appending
    NotAPollRecord, // the file exists, is not empty, and holds no poll record
    ColumnsDiffer,  // the file holds a poll record with other columns
    RowShape,       // a row with another number of values than the record has columns
    WriteFailed,    // writing or flushing a row failed (disk full, device gone)
    NotOpen,        // nothing is open to write to
};

QString describe(PollCsvError error);
