/*
 * Hashes a file's content; an empty file still has a digest, so an empty result always means
 * failure.
 */
#include "history/FileDigest.h"

#include <QCryptographicHash>
#include <QFile>

QString fileSha256(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}
