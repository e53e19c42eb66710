/*
 * Parses comma-separated stations and ranges, the set sorting them and dropping duplicates; one
 * bad part rejects the whole text.
 */
#include "chamber/StationList.h"

#include <QStringList>

#include <set>

namespace {

constexpr int kLastStation = 247;

bool takeNumber(const QString& text, int* out)
{
    bool ok = false;
    *out = text.trimmed().toInt(&ok);
    return ok && *out >= 1 && *out <= kLastStation;
}

} // namespace

std::optional<QVector<int>> parseStationList(const QString& text)
{
    std::set<int> stations;
    for (const QString& part : text.split(u',')) {
        const QStringList ends = part.split(u'-');
        int first = 0, last = 0;
        // A lone "7" has one end, so front() and back() both give 7; an empty part, as in "1,,3",
        // fails in takeNumber().
        if (ends.size() > 2 || !takeNumber(ends.front(), &first) || !takeNumber(ends.back(), &last) ||
            first > last)
            return std::nullopt;
        for (int s = first; s <= last; ++s)
            stations.insert(s);
    }
    return QVector<int>(stations.begin(), stations.end());
}
