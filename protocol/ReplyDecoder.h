#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

// How a reply is shown in the panels, decided by the code of the awaited reply (PendingCmd).

// What a reply puts into one field, typed: the text is made where it is shown (fieldText).
struct FieldUpdate {
    enum class Kind {
        Number, // raw at decimals places
        Fault,  // the sensor fault mark
        Select, // a list entry by position
    };
    enum class Colour { Unchanged, Red, ButtonText };
    QString field;
    Kind kind = Kind::Number;
    qint32 raw = 0;    // for Number: the register's word, sign-extended for signed registers
    int decimals = 0;  // for Number: the places of the register it was read from
    int position = -1; // for Select
    Colour colour = Colour::Unchanged;
};

struct DecodedReply {
    bool accepted = false;        // false: fewer than 2 bytes or wrong CRC — nothing shown, nothing logged
    QVector<FieldUpdate> updates; // in decoding order
    float nums = 0;               // the window's Nums after decoding (unchanged if no signed step ran)
    QStringList monitorLines;     // "接收: " + CR LF + frame text, then the exception line if any
};

// Only register bytes are decoded: a value whose two bytes are not both among the reply's data bytes
// (after address, function and byte count, before the CRC) is a skipped step, as is a list position
// beyond the list. An exception reply decodes nothing and is logged with a line naming its code.
DecodedReply decodeReply(const QByteArray& frame, qint32 pendingCmd, bool tempHigh, float nums);

// The text a field shows for a Number or Fault update: the number at its places with the locale's decimal
// point and no trailing zeros ("25.3", "-1", "65535"), or "错误"; empty for Select.
QString fieldText(const FieldUpdate& update, const QLocale& locale);

// The fields that a reply under this code fills, in decoding order; empty for codes that decode nothing.
QStringList decodedFields(qint32 pendingCmd);
