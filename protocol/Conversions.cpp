/*
 * Converts between typed text, raw register words and displayed text. convertTyped() splits the
 * input into a sign and two digit strings, then follows the whole-number or the rounding path
 * according to limitsOf(), and both end in checkedValue(). Keeping the digits as text lets
 * isRounded() and wholeValue() judge the fraction exactly, without floating-point error.
 * documentedRangeOf() is separate information that convertTyped() does not enforce.
 */
#include "protocol/Conversions.h"

#include "device/RegisterMap.h"

#include <QStringView>
#include <algorithm>
#include <cmath>
#include <limits>

QString byteText(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// High byte first: 0x5A3C becomes 5A 3C.
QString wordText(quint16 word)
{
    return byteText(quint8(word >> 8)) + QLatin1Char(' ') + byteText(quint8(word & 0xFF));
}

// Reads the two bytes as a signed 16-bit number with a as the high byte. 0xFF and 0x38 give 65336,
// and subtracting 65536 leaves -200.
void byte_to_Integer(float& Nums, quint8 a, quint8 B)
{
    qint32 v = qint32(a) * 256 + B;
    if (v > 32767)
        v -= 65536;
    Nums = float(v);
}

// Works in integers, so no binary rounding shows up in the text. Raw 250 with one decimal gives
// 25, and raw 1005 with three gives 1 and 005, joined by the locale's separator.
QString scaledText(qint32 raw, int decimals, const QLocale& locale)
{
    qint64 divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    // Widened first, because the magnitude of the smallest qint32 does not fit in 32 bits.
    const qint64 magnitude = std::abs(qint64(raw));
    QString text = QString::number(magnitude / divisor);
    // Padding keeps the zeros after the separator. With no decimals the remainder is a single 0,
    // which the loop below removes, so no separator is written.
    QString fraction = QStringLiteral("%1").arg(magnitude % divisor, decimals, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    // Added last because the integer part alone can lose the sign: raw -5 with one decimal has 0
    // before the separator.
    if (raw < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

namespace {

// Takes token off the front of rest when it is there.
bool consume(QStringView& rest, const QString& token)
{
    // Every text starts with an empty token, so a locale without a given sign would otherwise
    // report a match that consumed nothing.
    if (token.isEmpty() || !rest.startsWith(token))
        return false;
    rest = rest.mid(token.size());
    return true;
}

// Narrower than QChar::isDigit(), which also accepts the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

ConvertedValue refused(InputError::Kind kind)
{
    ConvertedValue result;
    result.error = kind;
    return result;
}

ConvertedValue checkedValue(double value, const ValueLimits& limits)
{
    // Must come before the cast: converting a double outside the range of qint32 is undefined
    // behaviour.
    if (!std::isfinite(value) || value < limits.min || value > limits.max)
        return refused(InputError::Kind::OutOfRange);
    ConvertedValue result;
    result.value = qint32(value);
    return result;
}

// A fraction of zeros is accepted, so 12.0 gives 12 while 12.5 is refused as not whole.
ConvertedValue wholeValue(const TypedNumber& number, const ValueLimits& limits)
{
    for (const QChar c : number.fractionDigits)
        if (c != QLatin1Char('0'))
            return refused(InputError::Kind::NotWhole);
    QString digits = number.integerDigits;
    // Leading zeros must not count towards the ten-digit limit below; one digit is kept so that 0
    // remains readable.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // Beyond ten digits the text is out of any 32-bit range; toLongLong must not overflow.
    if (digits.size() > 10)
        return refused(InputError::Kind::OutOfRange);
    const qint64 magnitude = digits.isEmpty() ? 0 : digits.toLongLong();
    return checkedValue(double(number.negative ? -magnitude : magnitude), limits);
}

ConvertedValue roundedValue(const TypedNumber& number, const ValueLimits& limits)
{
    // The added zeros complete partial input: .5 becomes 0.50 and 5 becomes 5.0.
    const QString plain = (number.integerDigits.isEmpty() ? QStringLiteral("0") : number.integerDigits) +
                          QLatin1Char('.') + number.fractionDigits + QLatin1Char('0');
    bool ok = false;
    double value = plain.toDouble(&ok); // C locale: the text is plain ASCII by now
    if (!ok)
        return refused(InputError::Kind::OutOfRange);
    if (number.negative)
        value = -value;
    for (int i = 0; i < limits.decimals; ++i)
        value *= 10.0;
    return checkedValue(roundHalfEven(value), limits);
}

// The register map's documented range of a register, in the units of its word.
ValueLimits documentedRange(Param param, bool whole)
{
    const ParamInfo& p = info(param);
    return {qint32(roundScaled(p.min, p.decimals)), qint32(roundScaled(p.max, p.decimals)), p.decimals,
            whole};
}

} // namespace

// Accepts a point as well as the locale's own separator, but only one of them and no grouping. In
// a German locale 1.234 is therefore a little over one, and 1.234,5 is refused.
std::optional<TypedNumber> readTypedNumber(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    QStringView rest(trimmed);
    TypedNumber number;
    if (consume(rest, QStringLiteral("-")) || consume(rest, locale.negativeSign()))
        number.negative = true;
    else if (!consume(rest, QStringLiteral("+")))
        consume(rest, locale.positiveSign());

    // Digits go to the integer part until a separator redirects this pointer to the fraction.
    QString* digits = &number.integerDigits;
    bool separatorSeen = false;
    while (!rest.isEmpty()) {
        if (isAsciiDigit(rest.front())) {
            digits->append(rest.front());
            rest = rest.mid(1);
        } else if (!separatorSeen &&
                   (consume(rest, QStringLiteral(".")) || consume(rest, locale.decimalPoint()))) {
            separatorSeen = true;
            digits = &number.fractionDigits;
        } else {
            return std::nullopt;
        }
    }
    // Rejects a lone sign or separator, but 5. and .5 pass.
    if (number.integerDigits.isEmpty() && number.fractionDigits.isEmpty())
        return std::nullopt;
    return number;
}

ValueLimits limitsOf(ValueKind kind)
{
    constexpr qint32 wordMin = std::numeric_limits<qint16>::min();
    constexpr qint32 wordMax = std::numeric_limits<qint16>::max();
    switch (kind) {
    case ValueKind::StationAddress:
        return {0, 255, 0, true};
    case ValueKind::NewStationAddress:
        return {0, 65535, 0, true};
    case ValueKind::OffsetTenths:
        return {wordMin, wordMax, info(Param::Offset1).decimals, false};
    case ValueKind::BValue:
        // Written signed and read back unsigned: both readings of the same sixteen bits are accepted,
        // so that a value the tool shows can be written again.
        return {wordMin, std::numeric_limits<quint16>::max(), 0, false};
    }
    return {};
}

std::optional<ValueLimits> documentedRangeOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::NewStationAddress:
        return documentedRange(Param::Address, true);
    case ValueKind::OffsetTenths:
        return documentedRange(Param::Offset1, false);
    case ValueKind::StationAddress:
    case ValueKind::BValue:
        break;
    }
    return std::nullopt;
}

// Tells whether conversion would discard non-zero digits. With one decimal, 1.20 loses only a zero
// and gives false, 1.25 gives true. Unreadable text and whole-number kinds give false, since
// convertTyped() refuses such input instead of rounding it.
bool isRounded(ValueKind kind, const QString& text, const QLocale& locale)
{
    const std::optional<TypedNumber> number = readTypedNumber(text, locale);
    const ValueLimits limits = limitsOf(kind);
    if (!number || limits.whole)
        return false;
    const QString dropped = number->fractionDigits.mid(limits.decimals);
    return std::any_of(dropped.begin(), dropped.end(), [](QChar c) { return c != QLatin1Char('0'); });
}

// For a StationAddress, 12.0 gives 12, 12.5 gives NotWhole, 256 gives OutOfRange and 12a gives
// NotANumber.
ConvertedValue convertTyped(ValueKind kind, const QString& text, const QLocale& locale)
{
    const std::optional<TypedNumber> number = readTypedNumber(text, locale);
    if (!number)
        return refused(InputError::Kind::NotANumber);
    const ValueLimits limits = limitsOf(kind);
    return limits.whole ? wholeValue(*number, limits) : roundedValue(*number, limits);
}
