/*
 * Turns an errno value or a Qt file error into a phrase that can follow a colon.
 */
#include "fileio/SystemReason.h"

#include <QFileDevice>

#include <cstring>

namespace {

QString sentenceTail(QString text)
{
    // "No space left" becomes "no space left", while "I/O error" keeps its capital because no
    // lowercase letter follows it.
    if (text.size() > 1 && text[0].isUpper() && text[1].isLower())
        text[0] = text[0].toLower();
    return text;
}

} // namespace

namespace SystemReason {

QString of(int error)
{
    if (error == 0)
        return QStringLiteral("the write did not complete");
    return sentenceTail(QString::fromLocal8Bit(std::strerror(error)));
}

QString of(const QFileDevice& device, int error)
{
    const QString text = device.errorString();
    if (device.error() == QFileDevice::NoError || text.isEmpty() ||
        text.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) == 0)
        return of(error);
    return sentenceTail(text);
}

} // namespace SystemReason
