#include "base/HexText.h"

QString hexBytes(const QByteArray& bytes)
{
    // One pass over the bytes: the monitor writes this for every frame sent and received.
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
