/*
 * Converts register words to values and text and back, driven by each parameter's table row, and
 * groups registers into read requests. Command-line text is tried as a list position, then as a
 * list word or number; a number must lie on the register's grid before encode() turns it into a
 * word. A refusal travels inside the result with a raw word of 0, so callers must look at ok()
 * before using the word.
 */
#include "device/RegisterMap.h"

#include "base/Rounding.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double scale(int decimals)
{
    return std::pow(10.0, decimals);
}

bool isList(const ParamInfo& p)
{
    return !p.list.empty();
}

Outcome refused(const ParamInfo& p, Outcome::Kind kind, double value)
{
    Outcome o = Outcome::of(kind);
    o.param = p.param;
    o.value = value;
    o.min = p.min;
    o.max = p.max;
    return o;
}

Encoded encodeListValue(const ParamInfo& p, double value)
{
    // The search covers only documented positions: 9600 gives baud position 5, but 0 is refused
    // although position 0 holds it. Exact comparison works because the list values, 1.5 included,
    // are exact in binary.
    for (int i = int(p.min); i <= int(p.max); ++i) {
        if (p.list[std::size_t(i)].value == value)
            return {quint16(i), std::nullopt};
    }
    return {0, refused(p, Outcome::Kind::BadValue, value)};
}

} // namespace

std::optional<Param> findParam(const QString& name)
{
    // The table's names are lower case, so " CH1 " finds ch1.
    const QString wanted = name.trimmed().toLower();
    for (const ParamInfo& p : allParams()) {
        if (wanted == QLatin1String(p.name))
            return p.param;
    }
    return std::nullopt;
}

std::optional<Param> paramAtRegister(quint16 reg)
{
    for (const ParamInfo& p : allParams()) {
        if (p.reg == reg)
            return p.param;
    }
    return std::nullopt;
}

QVector<RegisterRun> contiguousRuns(const QVector<Param>& params, int maxCount)
{
    QVector<Param> sorted = params;
    // Sorting by register puts repeats side by side, which std::unique needs in order to drop
    // them.
    std::sort(sorted.begin(), sorted.end(), [](Param a, Param b) { return info(a).reg < info(b).reg; });
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QVector<RegisterRun> runs;
    for (Param p : sorted) {
        const quint16 reg = info(p).reg;
        // A gap or a full run starts a new one: baud, stop and parity at registers 3, 8 and 9 give
        // the runs 3 and 8-9. The empty test must come first, since last() needs an element.
        if (runs.isEmpty() || runs.last().first + runs.last().count() != reg ||
            runs.last().count() >= maxCount)
            runs.append(RegisterRun{reg, {}});
        runs.last().params.append(p);
    }
    return runs;
}

double valueOf(Param param, quint16 raw)
{
    const ParamInfo& p = info(param);
    if (isList(p))
        return raw < p.list.size() ? p.list[raw].value : std::numeric_limits<double>::quiet_NaN();
    // For a signed register 0xFFF6 is -10, which is -1.0 in tenths; read unsigned it would be
    // 6552.6.
    const double word = p.isSigned ? double(qint16(raw)) : double(raw);
    return word / scale(p.decimals);
}

bool isFault(Param param, quint16 raw)
{
    const ParamInfo& p = info(param);
    // Rows without a fault word hold 0 in faultRaw, so without hasFault an ordinary 0 would count
    // as a fault.
    return p.hasFault && raw == p.faultRaw;
}

qint64 roundScaled(double value, int decimals)
{
    constexpr double kNoise = 1e6;
    constexpr double kLimit = 1e12; // far beyond any word, and still exact after snapping
    // The clamp keeps the cast to qint64 in range for huge values. It does not stop NaN, so
    // callers rule that out first, as encode() and encodeExact() do.
    const double scaled = std::clamp(value * scale(decimals), -kLimit, kLimit);
    // 1.015 in hundredths is 101.49999999999999 in binary; snapped to 101.5 it rounds to 102
    // instead of 101.
    return qint64(roundHalfEven(std::round(scaled * kNoise) / kNoise));
}

Encoded encode(Param param, double value)
{
    const ParamInfo& p = info(param);
    if (!p.writable)
        return {0, refused(p, Outcome::Kind::ReadOnly, value)};
    if (!std::isfinite(value))
        return {0, refused(p, Outcome::Kind::BadValue, value)};
    if (isList(p))
        return encodeListValue(p, value);
    const qint64 scaled = roundScaled(value, p.decimals);
    // The limits are scaled and rounded the same way, so whole numbers are compared. offset1 runs
    // from -128 to 127: 12.74 becomes 127 and passes, 12.75 becomes 128 and is refused.
    if (scaled < roundScaled(p.min, p.decimals) || scaled > roundScaled(p.max, p.decimals))
        return {0, refused(p, Outcome::Kind::BadValue, value)};
    // The mask keeps the two's complement form: -0.5 in tenths is -5, sent as 0xFFFB.
    return {quint16(scaled & 0xFFFF), std::nullopt};
}

Encoded encodeExact(Param param, double value)
{
    const ParamInfo& p = info(param);
    // encode() already words the refusals for read-only and non-finite input, and list values are
    // looked up, not scaled.
    if (!p.writable || !std::isfinite(value) || isList(p))
        return encode(param, value);
    // Snapped as roundScaled snaps, so that 0.3 (2.9999999999999996 tenths) is on the grid.
    const double scaled = std::round(value * scale(p.decimals) * 1e6) / 1e6;
    // Range comes before precision: address 247.5 is refused as out of range, not as too precise,
    // because its upper neighbour 248 is not allowed either.
    if (scaled < roundScaled(p.min, p.decimals) || scaled > roundScaled(p.max, p.decimals))
        return {0, refused(p, Outcome::Kind::BadValue, value)};
    if (scaled != std::floor(scaled)) {
        Encoded e{0, refused(p, Outcome::Kind::BadValue, value)};
        e.error->tooPrecise = true;
        return e;
    }
    return encode(param, value);
}

QString resolutionText(int decimals)
{
    switch (decimals) {
    case 0:
        return QStringLiteral("whole numbers");
    case 1:
        return QStringLiteral("tenths");
    case 2:
        return QStringLiteral("hundredths");
    default:
        break;
    }
    return QStringLiteral("steps of %1").arg(QString::number(1.0 / scale(decimals), 'g', 6));
}

std::optional<double> parseValue(Param param, const QString& text)
{
    const QString t = text.trimmed();
    // Words come before numbers. "odd" gives 1, and a plain "1" for parity matches no word and
    // reaches the same value as a number. Other registers have an empty list and skip the loop.
    for (const ListEntry& e : info(param).list) {
        if (t.compare(QLatin1String(e.text), Qt::CaseInsensitive) == 0)
            return e.value;
    }
    bool ok = false;
    // The C locale keeps the point as decimal sign whatever the user's settings.
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<quint16> parsePosition(Param param, const QString& text)
{
    static const QString kPosition = QStringLiteral("position ");
    const QString t = text.trimmed();
    if (!isList(info(param)) || !t.startsWith(kPosition, Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const uint n = t.mid(kPosition.size()).trimmed().toUInt(&ok);
    // 65536 is turned down here; the cast would wrap it to position 0.
    return ok && n <= 0xFFFF ? std::optional(quint16(n)) : std::nullopt;
}

bool isDocumentedPosition(Param param, quint16 raw)
{
    const ParamInfo& p = info(param);
    return isList(p) && raw >= p.min && raw <= p.max;
}

Encoded encodeText(Param param, const QString& text)
{
    const ParamInfo& p = info(param);
    const std::optional<quint16> position = parsePosition(param, text);
    if (position && p.writable && isDocumentedPosition(param, *position))
        return {*position, std::nullopt};
    // Text already read as a position is not parsed again, so "position 0" for baud falls through
    // to the refusal below.
    const std::optional<double> value = position ? std::nullopt : parseValue(param, text);
    if (value)
        return encodeExact(param, *value);
    // There is no usable number here, so value is just 0 and the typed text goes into name for the
    // message.
    Encoded e{0, refused(p, p.writable ? Outcome::Kind::BadValue : Outcome::Kind::ReadOnly, 0)};
    e.error->name = text;
    return e;
}

QString plainText(Param param, quint16 raw)
{
    const ParamInfo& p = info(param);
    // Tested before formatting, or a ch1 fault would print as -204.8.
    if (isFault(param, raw))
        return QStringLiteral("fault");
    if (isList(p)) {
        // parsePosition() reads this form back, so an unlisted position survives a trip through
        // text.
        return raw < p.list.size() ? QString::fromLatin1(p.list[raw].text)
                                   : QStringLiteral("position %1").arg(raw);
    }
    // Padding to four digits gives 0x00FF for 255; only the digits are put in upper case, not the
    // prefix.
    if (p.quantity == Quantity::HardwareId)
        return QStringLiteral("0x") + QString::number(raw, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QString::number(valueOf(param, raw), 'f', p.decimals);
}

QString moduleIdShown(quint16 id)
{
    return QStringLiteral("%1 (%2)").arg(id).arg(plainText(Param::Id, id));
}

const char* unitText(Unit unit)
{
    switch (unit) {
    case Unit::Celsius:
        return "°C";
    case Unit::Ohm:
        return "Ω";
    case Unit::BitsPerSecond:
        return "bit/s";
    case Unit::None:
        break;
    }
    return "";
}
