#include "batch/BatchProfile.h"

#include "fileio/BoundedRead.h"

#include "device/LineChange.h"
#include "device/Profile.h"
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
    ProfileRefusal refusal;
    bool fail(const ProfileRefusal& found)
    {
        if (refusal.kind == ProfileRefusal::Kind::None)
            refusal = found;
        return false;
    }
    bool ok() const { return refusal.kind == ProfileRefusal::Kind::None; }
};

BatchProfileResult refused(const ProfileRefusal& refusal)
{
    return {std::nullopt, englishText(refusal), refusal};
}

ProfileRefusal profileFile(const ProfileFault& fault)
{
    ProfileRefusal r = ProfileRefusal::of(ProfileRefusal::Kind::ProfileFile);
    r.fault = fault;
    return r;
}

// Why a file would not open, in the words of Qt's own "QIODevice" texts: the record keeps them as
// they are, a window says them through Qt's catalogue. Asked of the file rather than of errorString(),
// which Qt may already have put into the window's language.
QString openFailureReason(QFile& file)
{
    const QFileInfo info(file.fileName());
    if (!info.exists())
        return QStringLiteral("No such file or directory");
    if (info.isDir())
        return QStringLiteral("file to open is a directory");
    if (!info.isReadable())
        return QStringLiteral("Permission denied");
    return file.errorString();
}

QString valueText(const QJsonValue& v)
{
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

bool unknownKey(const QJsonObject& object, const QStringList& known, bool inFactory, Checker& c)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (known.contains(it.key()))
            continue;
        ProfileRefusal r = ProfileRefusal::of(ProfileRefusal::Kind::UnknownKey, it.key());
        r.inFactory = inFactory;
        return !c.fail(r);
    }
    return false;
}

void readParameters(const QByteArray& json, BatchProfile& p, Checker& c)
{
    if (const ProfileFault fault = Profile::fault(json); fault.kind != ProfileFault::Kind::None) {
        c.fail(profileFile(fault));
        return;
    }
    const AssignmentsResult parsed = Profile::read(json);
    p.plan = WritePlan::from(parsed.assignments);
    p.leftAlone = parsed.leftAlone;
    if (!p.plan.ok()) {
        ProfileRefusal r = ProfileRefusal::of(ProfileRefusal::Kind::PlanRefused);
        r.outcome = *p.plan.error;
        c.fail(r);
    }
}

void readFactoryBaud(const QJsonValue& v, FactoryLine& f, Checker& c)
{
    const int baud = v.toInt(-1);
    if (!v.isDouble() || std::find(kPcBaudRates.begin(), kPcBaudRates.end(), baud) == kPcBaudRates.end()) {
        c.fail(ProfileRefusal::of(ProfileRefusal::Kind::FactoryBaud, QString(), valueText(v)));
        return;
    }
    f.baud = baud;
}

void readFactory(const QJsonValue& value, FactoryLine& f, Checker& c)
{
    if (value.isUndefined())
        return;
    if (!value.isObject()) {
        c.fail(ProfileRefusal::of(ProfileRefusal::Kind::FactoryNotObject));
        return;
    }
    const QJsonObject o = value.toObject();
    if (unknownKey(o, kFactoryKeys, true, c))
        return;
    if (o.contains(QStringLiteral("baud")))
        readFactoryBaud(o.value(QStringLiteral("baud")), f, c);
    if (o.contains(QStringLiteral("address"))) {
        const QJsonValue a = o.value(QStringLiteral("address"));
        const double n = a.toDouble(-1);
        if (!a.isDouble() || n != std::floor(n) || n < info(Param::Address).min ||
            n > info(Param::Address).max)
            c.fail(ProfileRefusal::of(ProfileRefusal::Kind::FactoryAddress, QString(), valueText(a)));
        else
            f.station = quint8(n);
    }
    if (o.contains(QStringLiteral("parity"))) {
        f.parity = PortSettings::parityFromText(valueText(o.value(QStringLiteral("parity"))));
        if (!f.parity)
            c.fail(ProfileRefusal::of(ProfileRefusal::Kind::FactoryParity, QString(),
                                      valueText(o.value(QStringLiteral("parity")))));
    }
    if (o.contains(QStringLiteral("stop"))) {
        f.stopBits = PortSettings::stopBitsFromText(valueText(o.value(QStringLiteral("stop"))));
        if (!f.stopBits)
            c.fail(ProfileRefusal::of(ProfileRefusal::Kind::FactoryStop, QString(),
                                      valueText(o.value(QStringLiteral("stop")))));
    }
    if (o.contains(QStringLiteral("detect"))) {
        if (!o.value(QStringLiteral("detect")).isBool())
            c.fail(ProfileRefusal::of(ProfileRefusal::Kind::FactoryDetect));
        f.detect = o.value(QStringLiteral("detect")).toBool();
    }
}

void readApply(const QJsonValue& value, BatchProfile& p, Checker& c)
{
    if (value.isUndefined())
        return;
    if (value.toString() != kAtOnce && value.toString() != kAfterRestart) {
        c.fail(ProfileRefusal::of(ProfileRefusal::Kind::ApplyMode, QString(), valueText(value)));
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
        c.fail(ProfileRefusal::of(ProfileRefusal::Kind::NotCheckable, name));
        return;
    }
    const QJsonObject o = value.toObject();
    const QJsonValue reference = o.value(QStringLiteral("reference"));
    const QJsonValue band = o.value(QStringLiteral("band"));
    if (!value.isObject() || !reference.isDouble() || !band.isDouble() || o.size() != 2) {
        c.fail(ProfileRefusal::of(ProfileRefusal::Kind::CheckShape, name));
        return;
    }
    const ParamInfo& range = info(*param);
    if (reference.toDouble() < range.min || reference.toDouble() > range.max) {
        ProfileRefusal r =
            ProfileRefusal::of(ProfileRefusal::Kind::CheckReference, name, valueText(reference));
        r.min = range.min;
        r.max = range.max;
        c.fail(r);
        return;
    }
    if (!(band.toDouble() > 0)) {
        c.fail(ProfileRefusal::of(ProfileRefusal::Kind::CheckBand, name, valueText(band)));
        return;
    }
    p.checks.push_back({*param, reference.toDouble(), band.toDouble()});
}

void readChecks(const QJsonValue& value, BatchProfile& p, Checker& c)
{
    if (value.isUndefined())
        return;
    if (!value.isObject()) {
        c.fail(ProfileRefusal::of(ProfileRefusal::Kind::ChecksNotObject));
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

PortSettings BatchProfile::target(const PortSettings& factoryLine) const
{
    PortSettings s = factoryLine;
    for (const PlannedWrite& w : plan.writes)
        s = settingsAfterWrite(s, w.param, w.raw);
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
    if (c.ok() && !unknownKey(root, kTopKeys, false, c)) {
        readFactory(root.value(QStringLiteral("factory")), p.factory, c);
        readApply(root.value(QStringLiteral("line-settings-apply")), p, c);
        readChecks(root.value(QStringLiteral("check")), p, c);
    }
    if (c.ok() && root.contains(QStringLiteral("name")) && !root.value(QStringLiteral("name")).isString())
        c.fail(ProfileRefusal::of(ProfileRefusal::Kind::NameNotText));
    if (!c.ok())
        return refused(c.refusal);
    p.name = root.value(QStringLiteral("name")).toString(QFileInfo(fileName).completeBaseName());
    p.sha256 = QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex();
    return {p, QString(), ProfileRefusal{}};
}

BatchProfileResult BatchProfile::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ProfileRefusal r = ProfileRefusal::of(ProfileRefusal::Kind::CannotRead, path);
        r.text = openFailureReason(file);
        return refused(r);
    }
    const std::optional<QByteArray> json = BoundedRead::all(file, nullptr);
    if (!json && file.error() != QFileDevice::NoError) {
        ProfileRefusal r = ProfileRefusal::of(ProfileRefusal::Kind::CannotRead, path);
        r.text = file.errorString();
        return refused(r);
    }
    if (!json)
        return refused(ProfileRefusal::of(ProfileRefusal::Kind::TooLarge, path,
                                          QString::number(BoundedRead::kMaxBytes / 1024)));
    return parse(*json, path);
}
