#pragma once

#include "base/Rounding.h"
#include "protocol/InputError.h"

#include <QLocale>
#include <QString>
#include <optional>

// Conversions between what the boxes hold and the 16-bit register words of the module.

// Two upper-case hexadecimal digits: 5 gives "05", 247 gives "F7".
QString byteText(quint8 value);
// A word high byte first, two's complement for negative values: -10 gives "FF F6", 3950 gives "0F 6E".
QString wordText(quint16 word);

// Two reply bytes a (high) and B (low) as a signed 16-bit value, stored in Nums.
void byte_to_Integer(float& Nums, quint8 a, quint8 B);

// raw / 10^decimals as exact decimal text: no trailing zeros, no separator for whole values, "0" before
// the separator below 1, a leading '-' for negative values, the locale's decimal separator.
QString scaledText(qint32 raw, int decimals, const QLocale& locale);

// A number as a technician types it: blanks around it, an optional sign, digits with at most one decimal
// separator ('.' or the locale's), at least one digit.
struct TypedNumber {
    bool negative = false;
    QString integerDigits;  // ASCII digits before the separator, possibly none
    QString fractionDigits; // ASCII digits after it, possibly none
};
std::optional<TypedNumber> readTypedNumber(const QString& text, const QLocale& locale);

// What a value kind accepts: min..max of the converted value, which is the typed number times
// 10^decimals, rounded halves to even unless whole numbers are required.
struct ValueLimits {
    qint32 min = 0;
    qint32 max = 0;
    int decimals = 0;
    bool whole = false;
};
ValueLimits limitsOf(ValueKind kind);

// The range the module itself accepts and the tool tips name, where it is narrower than what the tool
// sends: a value outside it is sent anyway, after a warning. nullopt where the two agree.
std::optional<ValueLimits> documentedRangeOf(ValueKind kind);

// Whether converting the typed text drops digits that are not zero (0.05 as tenths, 3950.5 as a B value).
bool isRounded(ValueKind kind, const QString& text, const QLocale& locale);

// The typed text converted for its kind, or why it cannot be.
struct ConvertedValue {
    qint32 value = 0;
    std::optional<InputError::Kind> error;
    bool ok() const { return !error; }
};
ConvertedValue convertTyped(ValueKind kind, const QString& text, const QLocale& locale);
