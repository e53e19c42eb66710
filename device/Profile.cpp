#include "device/Profile.h"

#include "device/DuplicateKey.h"

#include "device/RegisterMap.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

const QString kParameters = QStringLiteral("parameters");
const QString kTool = QStringLiteral("tool");
const QString kId = QStringLiteral("id");

// A number keeps its shortest exact text: 3950, 0.5, -1.2.
std::optional<QString> valueText(const QJsonValue& v)
{
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

// "position 0" of a list register, outside the positions its list documents.
bool undocumentedPosition(const QString& name, const QString& text)
{
    const std::optional<Param> param = findParam(name);
    if (!param)
        return false;
    const std::optional<quint16> position = parsePosition(*param, text);
    return position && !isDocumentedPosition(*param, *position);
}

// What dump writes besides the parameters: the tool's name as text, the module's ID as a word.
QString headerFault(const QJsonObject& root)
{
    if (root.contains(kTool) && !root.value(kTool).isString())
        return QStringLiteral("\"tool\" is not text");
    if (root.contains(kId)) {
        const QJsonValue id = root.value(kId);
        const double n = id.toDouble(-1);
        if (!id.isDouble() || n != std::floor(n) || n < 0 || n > 65535)
            return QStringLiteral("\"id\" is not a module ID 0 .. 65535");
    }
    return QString();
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
    if (const std::optional<QString> twice = firstDuplicateKey(json)) {
        result.error = QStringLiteral("\"%1\" is given twice").arg(*twice);
        return result;
    }
    if (const QString fault = headerFault(doc.object()); !fault.isEmpty()) {
        result.error = fault;
        return result;
    }
    const QJsonValue parameters = doc.object().value(kParameters);
    if (!parameters.isObject() || parameters.toObject().isEmpty()) {
        result.error = QStringLiteral("no \"parameters\" object in the profile");
        return result;
    }
    const QJsonObject values = parameters.toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const std::optional<QString> text = valueText(it.value());
        if (!text) {
            result.error = QStringLiteral("%1 in the profile is neither a number nor a word").arg(it.key());
            return result;
        }
        if (undocumentedPosition(it.key(), *text))
            result.leftAlone << QStringLiteral("%1: %2").arg(it.key(), *text);
        else
            result.assignments << Assignment{it.key(), *text};
    }
    return result;
}

QString leftAloneNote(const QString& entry)
{
    return QStringLiteral("%1: not a documented position, left as it is").arg(entry);
}

} // namespace Profile
