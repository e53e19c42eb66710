/*
 * Turns parameter values into an indented JSON profile and reads such a profile back as pairs of
 * name and text. Both directions meet at the "parameters" object; the tool and ID entries that
 * write() adds are not looked at by read(). Names and values are not checked against the known
 * parameters here.
 */
#include "ctl/Profile.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kParameters = QStringLiteral("parameters");

// A number keeps its shortest exact text: 3950, 0.5, -1.2.
std::optional<QString> valueText(const QJsonValue& v)
{
    // Fifteen significant digits hide the rounding of a double: 0.1 stays 0.1, where seventeen
    // would give 0.10000000000000001.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isString())
        return v.toString();
    // true, false, null, arrays and objects end here, and read() then refuses the profile.
    return std::nullopt;
}

} // namespace

namespace Profile {

QByteArray write(const QList<QPair<QString, QJsonValue>>& parameters, std::optional<quint16> moduleId)
{
    QJsonObject values;
    for (const auto& [name, value] : parameters)
        values.insert(name, value);
    QJsonObject root{
        {QStringLiteral("tool"), QStringLiteral("kt70ctl %1").arg(QStringLiteral(KT70_VERSION))}};
    if (moduleId)
        root.insert(QStringLiteral("id"), int(*moduleId));
    root.insert(kParameters, values);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

AssignmentsResult read(const QByteArray& json)
{
    AssignmentsResult result;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        result.error =
            QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return result;
    }
    // A document whose top is an array gives an empty object(), so it ends in the same error as a
    // missing key.
    const QJsonValue parameters = doc.object().value(kParameters);
    if (!parameters.isObject() || parameters.toObject().isEmpty()) {
        result.error = QStringLiteral("no \"parameters\" object in the profile");
        return result;
    }
    const QJsonObject values = parameters.toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const std::optional<QString> text = valueText(it.value());
        if (!text) {
            // Pairs read before the bad value stay in the result, so a caller has to look at the
            // error first.
            result.error = QStringLiteral("%1 in the profile is neither a number nor a word").arg(it.key());
            return result;
        }
        result.assignments << Assignment{it.key(), *text};
    }
    return result;
}

} // namespace Profile
