/*
 * Loads an already open file into memory under a size limit, checked against the reported size
 * where there is one and then against the bytes that came.
 */
#include "fileio/BoundedRead.h"

#include <QFile>

namespace BoundedRead {

std::optional<QByteArray> all(QFile& file, QString* error, qint64 maxBytes)
{
    const QString name = file.fileName().isEmpty() ? QStringLiteral("standard input") : file.fileName();
    const auto tooLarge = [&] {
        if (error)
            *error = QStringLiteral("%1 is larger than %2 KiB; no profile or criteria file is that large")
                         .arg(name)
                         .arg(maxBytes / 1024);
        return std::nullopt;
    };
    // A regular file says its size; a pipe shows it by what it brings.
    if (!file.isSequential() && file.size() > maxBytes)
        return tooLarge();
    // The extra byte separates a file of exactly the limit from a longer one: at 1048576, a result
    // of 1048577 bytes means there was more.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return tooLarge();
    if (file.error() != QFileDevice::NoError && bytes.isEmpty() && !file.atEnd()) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(name, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

} // namespace BoundedRead
