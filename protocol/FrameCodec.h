#pragma once

#include <QByteArray>
#include <QString>

// Frame text <-> bytes and the Modbus RTU check sequence (CRC-16/MODBUS, low byte first on the wire).
// Frame text is bytes as two hexadecimal digits separated by single blanks: "01 03 00 28 00 01".

enum class HexTextError {
    None,
    Empty,      // nothing but blanks
    EmptyPiece, // two delimiters in a row, or one at either end
    NotHex,     // a piece that is not a hexadecimal number
    TooLarge,   // a piece above FF
};

struct HexTextResult {
    QByteArray bytes;
    HexTextError error = HexTextError::None;
    int piece = -1; // index of the offending piece
    bool ok() const { return error == HexTextError::None; }
};

// Text that cannot be converted gives no bytes and says why; it never yields a wrong byte.
HexTextResult GetByteArrForHexString(const QString& inHexString, const QString& Delimiter);
QString describe(const HexTextResult& result);

// CRC of Data[0 .. Nums-1]; crcL and crcH may be elements of Data itself.
void GetCRC(const QByteArray& Data, int Nums, char& crcL, char& crcH);
quint16 crc16Modbus(const char* data, int count);
// False below three bytes; else whether the last two bytes of Data[0 .. Nums-1] are its CRC.
bool CheckCRC(const QByteArray& Data, int Nums);
// Bytes as upper-case two-digit hexadecimal joined by single blanks; empty text for no bytes.
QString GetHEXString(const QByteArray& bData);

// The message grown by two bytes that receive its check sequence.
QByteArray AppendCRC(QByteArray message);
