#include "record/ReadingColumn.h"

#include "device/RegisterMap.h"

namespace {

using Reading = ReadingColumn::Reading;

// The reading's row of the map at one step; nothing when the map has no such row (the module
// temperature in hundredths).
std::optional<Param> rowOf(Reading reading, Resolution resolution)
{
    const int channel = int(reading);
    if (reading == Reading::ModuleTemperature)
        return resolution == Resolution::Tenths ? paramOf(Quantity::ModuleTemperature, channel)
                                                : std::nullopt;
    return paramOf(resolution == Resolution::Tenths ? Quantity::Temperature : Quantity::FineTemperature,
                   channel);
}

// The row of exactly this name: a record's header is read as written, not as a command line is.
std::optional<Param> rowNamed(QStringView name)
{
    for (const ParamInfo& p : allParams()) {
        if (name == QLatin1String(p.name))
            return p.param;
    }
    return std::nullopt;
}

} // namespace

Param ReadingColumn::param() const
{
    // A reading without a register at this step is read in tenths. Every column fromName() makes has
    // its tenths row; the module temperature stands in for a reading cast from a channel the map lacks.
    return rowOf(reading, resolution)
        .value_or(rowOf(reading, Resolution::Tenths).value_or(Param::ModuleTemp));
}

QString ReadingColumn::name() const
{
    return QString::fromLatin1(info(param()).name);
}

int ReadingColumn::decimals() const
{
    return info(param()).decimals;
}

std::optional<ReadingColumn> ReadingColumn::fromName(QStringView name)
{
    const std::optional<Param> param = rowNamed(name);
    if (!param)
        return std::nullopt;
    const ParamInfo& row = info(*param);
    switch (row.quantity) {
    case Quantity::Temperature:
    case Quantity::ModuleTemperature:
        return ReadingColumn{Reading(row.channel), Resolution::Tenths};
    case Quantity::FineTemperature:
        return ReadingColumn{Reading(row.channel), Resolution::Hundredths};
    default:
        break;
    }
    return std::nullopt;
}
