#include "protocol/FrameCodec.h"

#include "base/HexText.h"
#include "device/Frame.h"

#include <QStringList>
#include <algorithm>

namespace {

// A piece of hexadecimal digits, leading zeros allowed, whose value is at most FF.
bool fitsByte(const QString& piece)
{
    bool ok = false; // false only when the digits overflow 64 bits
    const qulonglong value = piece.toULongLong(&ok, 16);
    return ok && value <= 0xFF;
}

} // namespace

HexTextResult GetByteArrForHexString(const QString& inHexString, const QString& Delimiter)
{
    HexTextResult result;
    const QString text = inHexString.trimmed();
    if (text.isEmpty() || Delimiter.isEmpty()) {
        result.error = HexTextError::Empty;
        return result;
    }
    const QStringList pieces = text.split(Delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
    QByteArray bytes;
    bytes.reserve(pieces.size());
    for (int i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        const bool allHex = std::all_of(piece.begin(), piece.end(), [](QChar c) {
            const char16_t u = c.toLower().unicode();
            return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f');
        });
        HexTextError error = HexTextError::None;
        if (piece.isEmpty())
            error = HexTextError::EmptyPiece;
        else if (!allHex)
            error = HexTextError::NotHex;
        else if (!fitsByte(piece))
            error = HexTextError::TooLarge;
        if (error != HexTextError::None) {
            result.error = error;
            result.piece = i;
            return result;
        }
        bytes.append(char(piece.toUInt(nullptr, 16)));
    }
    result.bytes = bytes;
    return result;
}

QString describe(const HexTextResult& result)
{
    switch (result.error) {
    case HexTextError::None:
        return {};
    case HexTextError::Empty:
        return QStringLiteral("frame text is empty");
    case HexTextError::EmptyPiece:
        return QStringLiteral("frame text has an empty byte at position %1").arg(result.piece + 1);
    case HexTextError::NotHex:
        return QStringLiteral("byte %1 of the frame text is not hexadecimal").arg(result.piece + 1);
    case HexTextError::TooLarge:
        return QStringLiteral("byte %1 of the frame text is above FF").arg(result.piece + 1);
    }
    return {};
}

quint16 crc16Modbus(const char* data, int count)
{
    return Frame::crc16(data, count);
}

void GetCRC(const QByteArray& Data, int Nums, char& crcL, char& crcH)
{
    const int count = std::clamp(Nums, 0, int(Data.size()));
    const quint16 crc = Frame::crc16(Data.constData(), count);
    crcL = char(crc & 0xFF);
    crcH = char(crc >> 8);
}

bool CheckCRC(const QByteArray& Data, int Nums)
{
    // One byte and its check sequence is the least the window accepts.
    return Nums >= 3 && Frame::checksumMatches(Data, Nums);
}

QString GetHEXString(const QByteArray& bData)
{
    return hexBytes(bData);
}

QByteArray AppendCRC(QByteArray message)
{
    return Frame::fromMessage(std::move(message)).bytes();
}
