#pragma once

#include "protocol/FrameCodec.h"

#include <QByteArray>
#include <QString>

// Frame text in the tests' tables, "01 03 00 28 00 01".
inline QByteArray hex(const char* text)
{
    return GetByteArrForHexString(QString::fromLatin1(text), QStringLiteral(" ")).bytes;
}

// The message of the text with its check sequence appended.
inline QByteArray crcd(const char* text)
{
    return AppendCRC(hex(text));
}
