/*
 * Turns a list of parameters into indented JSON and turns such JSON back into name and text pairs.
 * Reading goes through the full check first, which stops at the first problem; after that the
 * values are unwrapped without another test, so the check and the unwrapping must accept the same
 * kinds of value. Entries that name a list position outside the documented range are set apart
 * instead of failing the whole profile. No state is kept between calls.
 */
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
    // Fifteen significant digits hide binary noise: 0.30000000000000004 comes out as 0.3.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

// "position 0" of a list register, outside the positions its list documents.
bool undocumentedPosition(const QString& name, const QString& text)
{
    // An unknown name gives false, so read() passes it on as an ordinary assignment.
    const std::optional<Param> param = findParam(name);
    if (!param)
        return false;
    // For baud, "position 0" and "position 12" are undocumented while "position 3" is not; plain
    // numbers and words have no position and give false.
    const std::optional<quint16> position = parsePosition(*param, text);
    return position && !isDocumentedPosition(*param, *position);
}

// What dump writes besides the parameters: the tool's name as text, the module's ID as a word.
ProfileFault::Kind headerFault(const QJsonObject& root)
{
    if (root.contains(kTool) && !root.value(kTool).isString())
        return ProfileFault::Kind::ToolNotText;
    // A missing ID is no fault, since write() leaves it out when it is unknown. When present,
    // 23100 passes, 1.5 fails the floor test and 65536 fails the range.
    if (root.contains(kId)) {
        const QJsonValue id = root.value(kId);
        const double n = id.toDouble(-1);
        if (!id.isDouble() || n != std::floor(n) || n < 0 || n > 65535)
            return ProfileFault::Kind::IdNotModuleId;
    }
    return ProfileFault::Kind::None;
}

ProfileFault faultOf(ProfileFault::Kind kind, QString key = QString())
{
    ProfileFault f;
    f.kind = kind;
    f.key = std::move(key);
    return f;
}

} // namespace

namespace Profile {

QByteArray write(const QList<QPair<QString, QJsonValue>>& parameters, std::optional<quint16> moduleId)
{
    // Inserting a name again replaces its earlier value, so the last of two equal names wins.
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

ProfileFault fault(const QByteArray& json)
{
    using K = ProfileFault::Kind;
    ProfileFault f;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &f.json);
    // This fault is returned in f itself, because f.json holds the parser's error and offset that
    // describe() needs; faultOf() would start with an empty one.
    if (doc.isNull()) {
        f.kind = K::NotJson;
        return f;
    }
    // Duplicates are looked for in the raw bytes, because a QJsonObject holds one value per key
    // and no longer shows that a key came twice.
    if (const std::optional<QString> twice = firstDuplicateKey(json))
        return faultOf(K::GivenTwice, *twice);
    if (const K header = headerFault(doc.object()); header != K::None)
        return faultOf(header);
    // A document whose top level is an array gives an empty object here, so it passes the header
    // check and ends as NoParameters.
    const QJsonValue parameters = doc.object().value(kParameters);
    if (!parameters.isObject() || parameters.toObject().isEmpty())
        return faultOf(K::NoParameters);
    const QJsonObject values = parameters.toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        // True, false, null, arrays and nested objects have no text and stop the check at that
        // key.
        if (!valueText(it.value()))
            return faultOf(K::NotNumberNorWord, it.key());
    }
    return faultOf(K::None);
}

QString describe(const ProfileFault& f)
{
    using K = ProfileFault::Kind;
    switch (f.kind) {
    case K::None:
        return QString();
    case K::NotJson:
        return QStringLiteral("not JSON: %1 at offset %2").arg(f.json.errorString()).arg(f.json.offset);
    case K::GivenTwice:
        return QStringLiteral("\"%1\" is given twice").arg(f.key);
    case K::ToolNotText:
        return QStringLiteral("\"tool\" is not text");
    case K::IdNotModuleId:
        return QStringLiteral("\"id\" is not a module ID 0 .. 65535");
    case K::NoParameters:
        return QStringLiteral("no \"parameters\" object in the profile");
    case K::NotNumberNorWord:
        return QStringLiteral("%1 in the profile is neither a number nor a word").arg(f.key);
    }
    return QString();
}

AssignmentsResult read(const QByteArray& json)
{
    AssignmentsResult result;
    if (const ProfileFault f = fault(json); f.kind != ProfileFault::Kind::None) {
        result.error = describe(f);
        return result;
    }
    const QJsonObject values = QJsonDocument::fromJson(json).object().value(kParameters).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Dereferenced without a test: fault() has already found text for every value in these
        // same bytes.
        const QString text = *valueText(it.value());
        if (undocumentedPosition(it.key(), text))
            result.leftAlone << QStringLiteral("%1: %2").arg(it.key(), text);
        else
            result.assignments << Assignment{it.key(), text};
    }
    return result;
}

QString leftAloneNote(const QString& entry)
{
    return QStringLiteral("%1: not a documented position, left as it is").arg(entry);
}

} // namespace Profile
