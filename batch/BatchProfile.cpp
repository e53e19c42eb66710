#include "batch/BatchProfile.h"

#include "fileio/BoundedRead.h"

#include "ctl/Profile.h"

#include "device/RegisterMap.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// The keys a dump writes and the ones a batch adds; anything else is a typing error worth naming.
const QStringList kTopKeys = {QStringLiteral("tool"),       QStringLiteral("id"),
                              QStringLiteral("parameters"), QStringLiteral("name"),
                              QStringLiteral("factory"),    QStringLiteral("line-settings-apply"),
                              QStringLiteral("check")};
const QStringList kFactoryKeys = {QStringLiteral("address"), QStringLiteral("baud"), QStringLiteral("parity"),
                                  QStringLiteral("stop"), QStringLiteral("detect")};
const QString kAtOnce = QStringLiteral("at-once");
const QString kAfterRestart = QStringLiteral("after-restart");
constexpr Param kCheckable[] = {Param::Ch1, Param::Ch2, Param::ModuleTemp};

// Collects the first fault; later checks are skipped once one is found.
struct Checker {
    QString error;
    bool fail(const QString& text)
    {
        if (error.isEmpty())
            error = text;
        return false;
    }
    bool ok() const { return error.isEmpty(); }
};

QString valueText(const QJsonValue& v)
{
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

bool unknownKey(const QJsonObject& object, const QStringList& known, const QString& where, Checker& c)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key()))
            return !c.fail(QStringLiteral("unknown key \"%1\"%2").arg(it.key(), where));
    }
    return false;
}

void readParameters(const QByteArray& json, BatchProfile& p, Checker& c)
{
    const AssignmentsResult parsed = Profile::read(json);
    if (!parsed.ok()) {
        c.fail(parsed.error);
        return;
    }
    p.plan = WritePlan::from(parsed.assignments);
    p.leftAlone = parsed.leftAlone;
    if (!p.plan.ok())
        c.fail(QStringLiteral("parameters: %1").arg(describe(*p.plan.error)));
}

void readFactoryBaud(const QJsonValue& v, FactoryLine& f, Checker& c)
{
    const int baud = v.toInt(-1);
    if (!v.isDouble() || std::find(kPcBaudRates.begin(), kPcBaudRates.end(), baud) == kPcBaudRates.end()) {
        c.fail(QStringLiteral("factory baud %1 is not a rate the PC port takes").arg(valueText(v)));
        return;
    }
    f.baud = baud;
}

void readFactory(const QJsonValue& value, FactoryLine& f, Checker& c)
{
    if (value.isUndefined())
        return;
    if (!value.isObject()) {
        c.fail(QStringLiteral("\"factory\" is not an object"));
        return;
    }
    const QJsonObject o = value.toObject();
    if (unknownKey(o, kFactoryKeys, QStringLiteral(" in \"factory\""), c))
        return;
    if (o.contains(QStringLiteral("baud")))
        readFactoryBaud(o.value(QStringLiteral("baud")), f, c);
    if (o.contains(QStringLiteral("address"))) {
        const QJsonValue a = o.value(QStringLiteral("address"));
        const double n = a.toDouble(-1);
        if (!a.isDouble() || n != std::floor(n) || n < info(Param::Address).min ||
            n > info(Param::Address).max)
            c.fail(QStringLiteral("factory address %1 is outside 1 .. 247").arg(valueText(a)));
        else
            f.station = quint8(n);
    }
    if (o.contains(QStringLiteral("parity"))) {
        f.parity = PortSettings::parityFromText(valueText(o.value(QStringLiteral("parity"))));
        if (!f.parity)
            c.fail(QStringLiteral("factory parity \"%1\" is not none, odd or even")
                       .arg(valueText(o.value(QStringLiteral("parity")))));
    }
    if (o.contains(QStringLiteral("stop"))) {
        f.stopBits = PortSettings::stopBitsFromText(valueText(o.value(QStringLiteral("stop"))));
        if (!f.stopBits)
            c.fail(QStringLiteral("factory stop bits \"%1\" are not 1 or 2")
                       .arg(valueText(o.value(QStringLiteral("stop")))));
    }
    if (o.contains(QStringLiteral("detect"))) {
        if (!o.value(QStringLiteral("detect")).isBool())
            c.fail(QStringLiteral("factory detect is not true or false"));
        f.detect = o.value(QStringLiteral("detect")).toBool();
    }
}

void readApply(const QJsonValue& value, BatchProfile& p, Checker& c)
{
    if (value.isUndefined())
        return;
    if (value.toString() != kAtOnce && value.toString() != kAfterRestart) {
        c.fail(QStringLiteral("line-settings-apply \"%1\" is not at-once or after-restart")
                   .arg(valueText(value)));
        return;
    }
    p.applyAfterRestart = value.toString() == kAfterRestart;
}

bool isCheckable(Param param)
{
    return std::find(std::begin(kCheckable), std::end(kCheckable), param) != std::end(kCheckable);
}

void readCheck(const QString& name, const QJsonValue& value, BatchProfile& p, Checker& c)
{
    const std::optional<Param> param = findParam(name);
    if (!param || !isCheckable(*param)) {
        c.fail(QStringLiteral("check \"%1\": only ch1, ch2 and module-temp can be checked").arg(name));
        return;
    }
    const QJsonObject o = value.toObject();
    const QJsonValue reference = o.value(QStringLiteral("reference"));
    const QJsonValue band = o.value(QStringLiteral("band"));
    if (!value.isObject() || !reference.isDouble() || !band.isDouble() || o.size() != 2) {
        c.fail(QStringLiteral("check \"%1\" needs exactly a number \"reference\" and a number \"band\"")
                   .arg(name));
        return;
    }
    const ParamInfo& range = info(*param);
    if (reference.toDouble() < range.min || reference.toDouble() > range.max) {
        c.fail(QStringLiteral("check \"%1\": reference %2 is outside %3 .. %4")
                   .arg(name, valueText(reference))
                   .arg(range.min)
                   .arg(range.max));
        return;
    }
    if (!(band.toDouble() > 0)) {
        c.fail(QStringLiteral("check \"%1\": band %2 is not above 0").arg(name, valueText(band)));
        return;
    }
    p.checks.push_back({*param, reference.toDouble(), band.toDouble()});
}

void readChecks(const QJsonValue& value, BatchProfile& p, Checker& c)
{
    if (value.isUndefined())
        return;
    if (!value.isObject()) {
        c.fail(QStringLiteral("\"check\" is not an object"));
        return;
    }
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end() && c.ok(); ++it)
        readCheck(it.key(), it.value(), p, c);
}

} // namespace

PortSettings FactoryLine::over(PortSettings fallback) const
{
    fallback.baud = baud.value_or(fallback.baud);
    fallback.parity = parity.value_or(fallback.parity);
    fallback.stopBits = stopBits.value_or(fallback.stopBits);
    fallback.station = station.value_or(fallback.station);
    return fallback;
}

void BatchProfile::follow(PortSettings& s, const PlannedWrite& w)
{
    switch (w.param) {
    case Param::Address:
        s.station = quint8(w.raw);
        break;
    case Param::Baud:
        s.baud = int(w.value);
        break;
    case Param::Parity:
        s.parity = PortSettings::parityFromText(QString::fromLatin1(kModuleParityPositions[w.raw].text))
                       .value_or(PortSettings::Parity::None);
        break;
    case Param::Stop:
        // A PC port has no 1.5 stop bits; 2 reaches a module set to 1.5.
        s.stopBits = w.value > 1.0 ? PortSettings::StopBits::Two : PortSettings::StopBits::One;
        break;
    default:
        break;
    }
}

PortSettings BatchProfile::target(const PortSettings& factoryLine) const
{
    PortSettings s = factoryLine;
    for (const PlannedWrite& w : plan.writes)
        follow(s, w);
    return s;
}

bool BatchProfile::changesLine() const
{
    return std::any_of(plan.writes.begin(), plan.writes.end(),
                       [](const PlannedWrite& w) { return info(w.param).changesLine; });
}

BatchProfileResult BatchProfile::parse(const QByteArray& json, const QString& fileName)
{
    BatchProfile p;
    Checker c;
    readParameters(json, p, c);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    if (c.ok() && !unknownKey(root, kTopKeys, QString(), c)) {
        readFactory(root.value(QStringLiteral("factory")), p.factory, c);
        readApply(root.value(QStringLiteral("line-settings-apply")), p, c);
        readChecks(root.value(QStringLiteral("check")), p, c);
    }
    if (c.ok() && root.contains(QStringLiteral("name")) && !root.value(QStringLiteral("name")).isString())
        c.fail(QStringLiteral("\"name\" is not text"));
    if (!c.ok())
        return {std::nullopt, c.error};
    p.name = root.value(QStringLiteral("name")).toString(QFileInfo(fileName).completeBaseName());
    p.sha256 = QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex();
    return {p, QString()};
}

BatchProfileResult BatchProfile::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    QString error;
    const std::optional<QByteArray> json = BoundedRead::all(file, &error);
    if (!json)
        return {std::nullopt, error};
    return parse(*json, path);
}
