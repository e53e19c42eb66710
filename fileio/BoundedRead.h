#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

// A file a user hands the program to parse (a profile, a criteria file), read whole only when it is
// of a sane size: a file far past it is no profile, and parsing it would take memory in proportion.
namespace BoundedRead {

constexpr qint64 kMaxBytes = 1024 * 1024;

// The bytes of an open file, or nothing with the reason ("PATH is larger than 1 MiB ...") in *error.
// Reads at most one byte past the bound, so that a pipe or a huge file costs no more than that.
std::optional<QByteArray> all(QFile& file, QString* error, qint64 maxBytes = kMaxBytes);

} // namespace BoundedRead
