/*
 * Builds a unit's record as one JSON object, with its values and checks as arrays in the record's
 * order. A number or module ID not known is written as null, so its key stays present; failed_step
 * and reason are instead left out for a unit that passed.
 */
#include "batch/UnitRecordJson.h"

#include "device/RegisterMap.h"

#include <QJsonArray>

namespace {

QJsonValue number(const std::optional<double>& v)
{
    // Tests presence, not the number: a reading of 0.0 stays 0, and only an empty optional becomes
    // null.
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonArray valuesJson(const QVector<UnitValue>& values)
{
    QJsonArray out;
    for (const UnitValue& v : values)
        out.append(QJsonObject{{QStringLiteral("param"), QString::fromLatin1(info(v.param).name)},
                               {QStringLiteral("before"), number(v.before)},
                               {QStringLiteral("written"), number(v.written)},
                               {QStringLiteral("read_back"), number(v.readBack)}});
    return out;
}

QJsonArray checksJson(const QVector<CheckResult>& checks)
{
    QJsonArray out;
    for (const CheckResult& c : checks)
        out.append(QJsonObject{{QStringLiteral("param"), QString::fromLatin1(info(c.param).name)},
                               {QStringLiteral("reference"), c.reference},
                               {QStringLiteral("band"), c.band},
                               {QStringLiteral("measured"), number(c.measured)},
                               {QStringLiteral("pass"), c.pass}});
    return out;
}

} // namespace

QJsonObject unitRecordJson(const UnitRecord& unit)
{
    // The ID is a string of four upper-case hex digits, zero-padded: 0x1A3 gives "01A3". The time
    // is written as it stands, without conversion, so it must already be UTC. QJsonObject sorts
    // its keys; the order here is not the order of the output.
    QJsonObject o{
        {QStringLiteral("batch"), unit.batchId},
        {QStringLiteral("time"), unit.time.toString(Qt::ISODateWithMs)},
        {QStringLiteral("operator"), unit.operatorName},
        {QStringLiteral("bench"), unit.bench},
        {QStringLiteral("profile"), unit.profileName},
        {QStringLiteral("profile_sha256"), unit.profileHash},
        {QStringLiteral("module"),
         unit.moduleId
             ? QJsonValue(QStringLiteral("%1").arg(*unit.moduleId, 4, 16, QLatin1Char('0')).toUpper())
             : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("verdict"), unit.pass ? QStringLiteral("PASS") : QStringLiteral("FAIL")},
        {QStringLiteral("duplicate"), unit.duplicate},
        {QStringLiteral("values"), valuesJson(unit.values)},
        {QStringLiteral("checks"), checksJson(unit.checks)},
    };
    if (!unit.pass) {
        o.insert(QStringLiteral("failed_step"), stepName(unit.failedStep));
        o.insert(QStringLiteral("reason"), unit.reason);
    }
    return o;
}
