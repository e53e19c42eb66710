#include "record/ReadingColumn.h"

#include <algorithm>
#include <iterator>

namespace {

using Reading = ReadingColumn::Reading;

struct ColumnName {
    Reading reading;
    Resolution resolution;
    const char* name;
};

constexpr ColumnName kNames[] = {
    {Reading::Ch1, Resolution::Tenths, "ch1"},
    {Reading::Ch1, Resolution::Hundredths, "ch1-fine"},
    {Reading::Ch2, Resolution::Tenths, "ch2"},
    {Reading::Ch2, Resolution::Hundredths, "ch2-fine"},
    {Reading::ModuleTemperature, Resolution::Tenths, "module-temp"},
};

} // namespace

QString ReadingColumn::name() const
{
    // The module temperature has no hundredths register: it is always the tenths column.
    const Resolution step = reading == Reading::ModuleTemperature ? Resolution::Tenths : resolution;
    const auto it = std::find_if(std::begin(kNames), std::end(kNames), [this, step](const ColumnName& n) {
        return n.reading == reading && n.resolution == step;
    });
    return it == std::end(kNames) ? QString() : QString::fromLatin1(it->name);
}

int ReadingColumn::decimals() const
{
    return resolution == Resolution::Hundredths && reading != Reading::ModuleTemperature ? 2 : 1;
}

std::optional<ReadingColumn> ReadingColumn::fromName(QStringView name)
{
    const auto it = std::find_if(std::begin(kNames), std::end(kNames),
                                 [name](const ColumnName& n) { return name == QLatin1String(n.name); });
    if (it == std::end(kNames))
        return std::nullopt;
    return ReadingColumn{it->reading, it->resolution};
}
