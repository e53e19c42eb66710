#include "toolkit/ReadingParams.h"

Param paramFor(const ReadingColumn& column)
{
    const bool fine = column.resolution == Resolution::Hundredths;
    switch (column.reading) {
    case ReadingColumn::Reading::Ch1:
        return fine ? Param::Ch1Fine : Param::Ch1;
    case ReadingColumn::Reading::Ch2:
        return fine ? Param::Ch2Fine : Param::Ch2;
    case ReadingColumn::Reading::ModuleTemperature:
        break;
    }
    return Param::ModuleTemp;
}

QVector<Param> paramsFor(const ReadingColumns& columns)
{
    QVector<Param> params;
    for (const ReadingColumn& column : columns)
        params.append(paramFor(column));
    return params;
}
