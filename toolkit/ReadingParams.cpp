/*
 * Turns reading columns into the registers to poll, one Param per column, in column order.
 */
#include "toolkit/ReadingParams.h"

Param paramFor(const ReadingColumn& column)
{
    return column.param();
}

QVector<Param> paramsFor(const ReadingColumns& columns)
{
    QVector<Param> params;
    for (const ReadingColumn& column : columns)
        params.append(paramFor(column));
    return params;
}
