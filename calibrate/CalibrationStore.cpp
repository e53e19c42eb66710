/*
 * Keeps captured points in memory per module and channel, and moves them to and from one JSON
 * file. The file nests module ID, then channel, then an array of points in the order they were
 * added. load() replaces everything in memory, while addPoint() and clear() change memory only, so
 * a change reaches the disk at the next save().
 */
#include "calibrate/CalibrationStore.h"

#include "fileio/OutputFile.h"

#include "record/PollCsv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// These names are the file format. After a rename, existing files would fail to load, come up
// empty or lose optional fields.
const QString kModules = QStringLiteral("modules");
const QString kReference = QStringLiteral("reference_c");
const QString kOhms = QStringLiteral("ohms");
const QString kModuleCelsius = QStringLiteral("module_c");
const QString kCaptured = QStringLiteral("captured");

// The module ID is not written with the point because the enclosing key carries it;
// pointFromJson() puts it back.
QJsonObject toJson(const CalibrationPoint& p)
{
    QJsonObject o{{kReference, p.referenceCelsius}, {kOhms, p.ohms}};
    if (p.moduleCelsius)
        o.insert(kModuleCelsius, *p.moduleCelsius);
    if (p.captured.isValid())
        o.insert(kCaptured, PollCsv::formatTime(p.captured));
    return o;
}

std::optional<CalibrationPoint> pointFromJson(const QJsonValue& v, quint16 moduleId)
{
    const QJsonObject o = v.toObject();
    if (!o.value(kReference).isDouble() || !o.value(kOhms).isDouble())
        return std::nullopt;
    CalibrationPoint p;
    p.referenceCelsius = o.value(kReference).toDouble();
    p.ohms = o.value(kOhms).toDouble();
    if (o.value(kModuleCelsius).isDouble())
        p.moduleCelsius = o.value(kModuleCelsius).toDouble();
    p.moduleId = moduleId;
    // A missing or unreadable time leaves the date invalid but keeps the point.
    p.captured = PollCsv::parseTime(o.value(kCaptured).toString()).value_or(QDateTime());
    return p;
}

} // namespace

CalibrationStore::CalibrationStore(QString folder) : m_folder(std::move(folder)) {}

QString CalibrationStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString CalibrationStore::filePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(kFileName));
}

bool CalibrationStore::load(QString* error)
{
    m_points.clear();
    QFile file(filePath());
    // No file yet means an empty store, not an error.
    if (!file.exists())
        return true;
    const auto failed = [&](const QString& why) {
        if (error)
            *error = filePath() + QStringLiteral(": ") + why;
        // Points read before the error are dropped too, so a failed load leaves the store empty,
        // not half filled.
        m_points.clear();
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (doc.isNull())
        return failed(parseError.errorString());
    // A valid document without this object loads as an empty store.
    const QJsonObject modules = doc.object().value(kModules).toObject();
    for (auto m = modules.begin(); m != modules.end(); ++m) {
        bool idOk = false;
        const uint id = m.key().toUInt(&idOk);
        // Checked before the cast to quint16, which would turn 65537 into module 1.
        if (!idOk || id > 0xFFFF)
            return failed(QStringLiteral("bad module ID %1").arg(m.key()));
        const QJsonObject channels = m.value().toObject();
        for (auto c = channels.begin(); c != channels.end(); ++c) {
            bool channelOk = false;
            const int channel = c.key().toInt(&channelOk);
            if (!channelOk)
                return failed(QStringLiteral("bad channel %1").arg(c.key()));
            std::vector<CalibrationPoint> points;
            for (const QJsonValue& v : c.value().toArray()) {
                const std::optional<CalibrationPoint> p = pointFromJson(v, quint16(id));
                if (!p)
                    return failed(QStringLiteral("bad point for module %1 channel %2").arg(id).arg(channel));
                points.push_back(*p);
            }
            m_points.insert({quint16(id), channel}, points);
        }
    }
    return true;
}

bool CalibrationStore::save(QString* error) const
{
    QJsonObject modules;
    for (auto it = m_points.begin(); it != m_points.end(); ++it) {
        if (it.value().empty())
            continue;
        const QString id = QString::number(it.key().first);
        // Another channel of this module may have been added already, so its object is fetched,
        // extended and put back. value() returns a copy, so without the insert() below the change
        // would be lost.
        QJsonObject channels = modules.value(id).toObject();
        QJsonArray points;
        for (const CalibrationPoint& p : it.value())
            points.append(toJson(p));
        channels.insert(QString::number(it.key().second), points);
        modules.insert(id, channels);
    }
    const auto failed = [&](const QString& why) {
        if (error)
            *error = filePath() + QStringLiteral(": ") + why;
        return false;
    };
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(m_folder))
        return failed(QStringLiteral("cannot create the folder"));
    return OutputFile::save(filePath(), QJsonDocument(QJsonObject{{kModules, modules}}).toJson(), error);
}

void CalibrationStore::addPoint(quint16 moduleId, int channel, const CalibrationPoint& point)
{
    // Creates an empty list for the first point of a channel.
    std::vector<CalibrationPoint>& points = m_points[{moduleId, channel}];
    points.push_back(point);
    // The key decides the ID, whatever the caller's point carried, which matches what a reload
    // would give.
    points.back().moduleId = moduleId;
    // Drops the oldest entries first. A loaded list may be over the limit by more than one, so the
    // whole excess is erased.
    if (points.size() > std::size_t(kKeptPerChannel))
        points.erase(points.begin(), points.end() - kKeptPerChannel);
}

std::vector<CalibrationPoint> CalibrationStore::points(quint16 moduleId, int channel) const
{
    // value() returns an empty list for an unknown key and, unlike operator[], adds no entry.
    return m_points.value({moduleId, channel});
}

std::optional<std::pair<CalibrationPoint, CalibrationPoint>> CalibrationStore::lastTwo(quint16 moduleId,
                                                                                       int channel) const
{
    const std::vector<CalibrationPoint> p = points(moduleId, channel);
    if (p.size() < 2)
        return std::nullopt;
    // The older of the two comes first. Order of adding counts here, not the capture time.
    return std::pair(p[p.size() - 2], p[p.size() - 1]);
}

void CalibrationStore::clear(quint16 moduleId, int channel)
{
    m_points.remove({moduleId, channel});
}
