/*
 * Turns the pass limits of a run into a JSON object and back, and reads them from a file.
 * fromFile() opens, reads and parses, then leaves the judging of keys and values to fromJson(),
 * whose reason it prefixes with the path. A refusal gives an empty optional plus a text for the
 * caller, if the caller passed a place for it.
 */
#include "chamber/ChamberCriteria.h"

#include "fileio/BoundedRead.h"

#include "toolkit/JsonLimit.h"

#include <QFile>
#include <QJsonDocument>

#include <array>

namespace {

const QString kStepError = QStringLiteral("step_error");
const QString kMaxMisses = QStringLiteral("max_misses");
const QString kMaxFaults = QStringLiteral("max_faults");
const QString kMaxStdDev = QStringLiteral("max_std_dev");

// A null error means the caller does not want the reason, so the text is dropped.
bool refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QJsonObject ChamberCriteria::toJson() const
{
    QJsonObject json;
    JsonLimit::put(json, kStepError, stepError);
    JsonLimit::put(json, kMaxMisses, maxMisses);
    JsonLimit::put(json, kMaxFaults, maxFaults);
    JsonLimit::put(json, kMaxStdDev, maxStdDev);
    return json;
}

std::optional<ChamberCriteria> ChamberCriteria::fromJson(const QJsonObject& json, QString* error)
{
    static const std::array known = {kStepError, kMaxMisses, kMaxFaults, kMaxStdDev};
    // An unknown key is refused rather than skipped: a misspelt "max_miss" would otherwise leave
    // that limit unjudged without anyone noticing.
    for (const QString& key : json.keys()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            refuse(error, QStringLiteral("unknown criterion \"%1\"").arg(key));
            return std::nullopt;
        }
    }
    ChamberCriteria c;
    if (!JsonLimit::read(json, kStepError, c.stepError, error) ||
        !JsonLimit::readCount(json, kMaxMisses, c.maxMisses, error) ||
        !JsonLimit::readCount(json, kMaxFaults, c.maxFaults, error) ||
        !JsonLimit::read(json, kMaxStdDev, c.maxStdDev, error))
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
    QString tooLarge;
    const std::optional<QByteArray> bytes = BoundedRead::all(file, &tooLarge);
    if (!bytes) {
        refuse(error, tooLarge);
        return std::nullopt;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &parse);
    // A document that failed to parse is not an object either, so this one check covers broken
    // JSON as well as a valid array.
    if (!doc.isObject()) {
        refuse(error, QStringLiteral("%1: not a JSON object (%2)").arg(path, parse.errorString()));
        return std::nullopt;
    }
    // The reason is caught in a local string so that it can be given the path before it reaches
    // the caller.
    QString why;
    std::optional<ChamberCriteria> c = fromJson(doc.object(), &why);
    if (!c)
        refuse(error, QStringLiteral("%1: %2").arg(path, why));
    return c;
}
