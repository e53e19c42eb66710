/*
 * Reads optional limits out of a JSON object. Both readers empty out before they check anything,
 * so an absent or refused key leaves no old value behind; the return value tells the two apart,
 * true for absent and false for refused. readCount builds on read and narrows its result to int.
 */
#include "toolkit/JsonLimit.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

bool refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool JsonLimit::read(const QJsonObject& json, const QString& key, std::optional<double>& out, QString* error)
{
    out.reset();
    if (!json.contains(key))
        return true;
    const QJsonValue v = json.value(key);
    if (!v.isDouble() || v.toDouble() < 0)
        return refuse(error, QStringLiteral("%1 takes a number from 0").arg(key));
    out = v.toDouble();
    return true;
}

bool JsonLimit::readCount(const QJsonObject& json, const QString& key, std::optional<int>& out,
                          QString* error)
{
    // Held apart from out, so that 2.5, which read accepts, is refused below with out still empty.
    std::optional<double> v;
    out.reset();
    if (!read(json, key, v, error))
        return false;
    // Beyond int, a count is no count the run could reach, and converting it would overflow.
    if (v && (*v != std::floor(*v) || *v > double(std::numeric_limits<int>::max())))
        return refuse(error, QStringLiteral("%1 takes a whole number from 0").arg(key));
    if (v)
        out = int(*v);
    return true;
}
