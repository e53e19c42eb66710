#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

// How a reply is shown in the panels, decided by the code of the awaited reply (PendingCmd).

struct FieldUpdate {
    enum class Kind { Text, Select };
    enum class Colour { Unchanged, Red, ButtonText };
    QString field;
    Kind kind = Kind::Text;
    QString text;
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
DecodedReply decodeReply(const QByteArray& frame, qint32 pendingCmd, bool tempHigh, float nums,
                         const QLocale& locale);

// The fields that a reply under this code fills, in decoding order; empty for codes that decode nothing.
QStringList decodedFields(qint32 pendingCmd);
