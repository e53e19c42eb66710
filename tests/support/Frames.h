#pragma once

// Frames as the tests write them: bytes in hex, "01 03 00 28 00 01", with or without the check
// sequence the line carries. The text is read here, not by the codec under test, so that a fault in
// the codec's own hex reading cannot hide in a test's expected bytes; a text that is not hex bytes
// fails the test that wrote it.

#include "protocol/FrameCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The bytes of a text of hex bytes separated by single blanks; a blank text is no bytes at all.
inline QByteArray hexBytes(const QString& text)
{
    QByteArray bytes;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return bytes;
    for (const QString& piece : trimmed.split(QLatin1Char(' '))) {
        bool ok = false;
        const uint value = piece.toUInt(&ok, 16);
        if (!ok || piece.isEmpty() || piece.size() > 2 || !piece.at(0).isLetterOrNumber()) {
            ADD_FAILURE() << "not a hex byte: \"" << piece.toStdString() << "\" in \"" << text.toStdString()
                          << '"';
            continue;
        }
        bytes.append(char(value));
    }
    return bytes;
}

inline QByteArray hexBytes(const char* text)
{
    return hexBytes(QString::fromLatin1(text));
}

// The message with its check sequence appended, as it goes on the line.
inline QByteArray framed(const QByteArray& message)
{
    return AppendCRC(message);
}

// The message of the text with its check sequence appended; a blank text is no frame at all (a
// table's "no reply").
inline QByteArray framed(const QString& text)
{
    const QByteArray message = hexBytes(text);
    return message.isEmpty() ? message : framed(message);
}

inline QByteArray framed(const char* text)
{
    return framed(QString::fromLatin1(text));
}
