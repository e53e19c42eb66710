#include "ctl/Interval.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace {

struct IntervalUnit {
    const char16_t* suffix;
    qint64 milliseconds;
};

// Longer suffixes first: "ms" and "min" must not be read as "s" or "m" with a stray letter.
constexpr IntervalUnit kUnits[] = {
    {u"min", 60'000},
    {u"ms", 1},
    {u"s", 1'000},
    {u"h", 3'600'000},
};

} // namespace

std::optional<std::chrono::milliseconds> parseInterval(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    for (const IntervalUnit& unit : kUnits) {
        const QStringView suffix(unit.suffix);
        if (!trimmed.endsWith(suffix))
            continue;
        const QStringView number = trimmed.chopped(suffix.size());
        // Digits only: no sign, no blank, no decimal point.
        if (number.isEmpty() ||
            std::any_of(number.begin(), number.end(), [](QChar c) { return !c.isDigit(); }))
            return std::nullopt;
        bool ok = false;
        const qint64 count = number.toLongLong(&ok);
        if (!ok || count <= 0 || count > std::numeric_limits<int>::max() / unit.milliseconds)
            return std::nullopt;
        return std::chrono::milliseconds(count * unit.milliseconds);
    }
    return std::nullopt;
}
