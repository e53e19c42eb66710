#pragma once

#include "protocol/FrameCodec.h"

#include <QByteArray>
#include <QString>

#include <ostream>

// Readable failures for texts compared in tests.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Frame text in the tests' tables, "01 03 00 28 00 01"; an empty text is no frame at all.
inline QByteArray bytesOf(const char* text)
{
    const QString t = QString::fromLatin1(text);
    return t.trimmed().isEmpty() ? QByteArray() : GetByteArrForHexString(t, QStringLiteral(" ")).bytes;
}

// The message of the text with its check sequence appended.
inline QByteArray withCrc(const char* text)
{
    const QByteArray bytes = bytesOf(text);
    return bytes.isEmpty() ? bytes : AppendCRC(bytes);
}
