#include "chamber/ChamberCriteria.h"

#include <QFile>
#include <QJsonDocument>

#include <array>

namespace {

const QString kStepError = QStringLiteral("step_error");
const QString kMaxMisses = QStringLiteral("max_misses");
const QString kMaxFaults = QStringLiteral("max_faults");
const QString kMaxStdDev = QStringLiteral("max_std_dev");

bool refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool takeLimit(const QJsonObject& json, const QString& key, std::optional<double>& out, QString* error)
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

bool takeCount(const QJsonObject& json, const QString& key, std::optional<int>& out, QString* error)
{
    std::optional<double> v;
    if (!takeLimit(json, key, v, error))
        return false;
    if (v && *v != double(int(*v)))
        return refuse(error, QStringLiteral("%1 takes a whole number from 0").arg(key));
    out = v ? std::optional<int>(int(*v)) : std::nullopt;
    return true;
}

} // namespace

QJsonObject ChamberCriteria::toJson() const
{
    QJsonObject json;
    if (stepError)
        json.insert(kStepError, *stepError);
    if (maxMisses)
        json.insert(kMaxMisses, *maxMisses);
    if (maxFaults)
        json.insert(kMaxFaults, *maxFaults);
    if (maxStdDev)
        json.insert(kMaxStdDev, *maxStdDev);
    return json;
}

std::optional<ChamberCriteria> ChamberCriteria::fromJson(const QJsonObject& json, QString* error)
{
    static const std::array known = {kStepError, kMaxMisses, kMaxFaults, kMaxStdDev};
    for (const QString& key : json.keys()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            refuse(error, QStringLiteral("unknown criterion \"%1\"").arg(key));
            return std::nullopt;
        }
    }
    ChamberCriteria c;
    if (!takeLimit(json, kStepError, c.stepError, error) ||
        !takeCount(json, kMaxMisses, c.maxMisses, error) ||
        !takeCount(json, kMaxFaults, c.maxFaults, error) || !takeLimit(json, kMaxStdDev, c.maxStdDev, error))
        return std::nullopt;
    return c;
}

std::optional<ChamberCriteria> ChamberCriteria::fromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (!doc.isObject()) {
        refuse(error, QStringLiteral("%1: not a JSON object (%2)").arg(path, parse.errorString()));
        return std::nullopt;
    }
    QString why;
    std::optional<ChamberCriteria> c = fromJson(doc.object(), &why);
    if (!c)
        refuse(error, QStringLiteral("%1: %2").arg(path, why));
    return c;
}
