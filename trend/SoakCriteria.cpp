/*
 * Holds the limits of a soak run, checks that they can be applied to the polled columns, and
 * carries them to and from JSON and QSettings. The two stores differ in strictness: fromJson()
 * refuses the whole object at the first bad field and says why, while load() drops what it cannot
 * read and goes on. Neither knows the columns, so unusableWith() is the check to make before a
 * run. A limit left unset is one that is not given.
 */
#include "trend/SoakCriteria.h"

#include "toolkit/JsonLimit.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

// These names are the stored form, so renaming one loses what was saved under the old name. JSON
// nests reference and tolerance inside the band object; the settings hold them flat under the two
// band_ keys.
const QString kDuration = QStringLiteral("duration_s");
const QString kBand = QStringLiteral("band");
const QString kReference = QStringLiteral("reference");
const QString kTolerance = QStringLiteral("tolerance");
const QString kBandReference = QStringLiteral("band_reference");
const QString kBandTolerance = QStringLiteral("band_tolerance");
const QString kChannelsWithin = QStringLiteral("channels_within");
const QString kMaxMisses = QStringLiteral("max_misses");
const QString kMaxFaults = QStringLiteral("max_faults");
const QString kMaxStdDev = QStringLiteral("max_std_dev");

bool hasChannel(const ReadingColumns& columns, ReadingColumn::Reading reading)
{
    return std::any_of(columns.begin(), columns.end(),
                       [reading](const ReadingColumn& c) { return c.reading == reading; });
}

double seconds(std::chrono::milliseconds d)
{
    return std::chrono::duration<double>(d).count();
}

// Rounds instead of truncating, so that a product landing just under a whole millisecond does not
// lose one. 1.5 s gives 1500 ms.
std::chrono::milliseconds fromSeconds(double s)
{
    return std::chrono::milliseconds(std::llround(s * 1000.0));
}

// An unset value removes its key; otherwise a limit saved earlier would come back at the next
// load().
template <typename T> void putOptional(QSettings& settings, const QString& key, const std::optional<T>& value)
{
    if (value)
        settings.setValue(key, *value);
    else
        settings.remove(key);
}

// An absent key and a value that is not a number both give nothing, which the caller takes as no
// limit.
std::optional<double> doubleSetting(const QSettings& settings, const QString& key)
{
    bool ok = false;
    const double v = settings.value(key).toDouble(&ok);
    return ok && settings.contains(key) ? std::optional(v) : std::nullopt;
}

std::optional<int> intSetting(const QSettings& settings, const QString& key)
{
    bool ok = false;
    const int v = settings.value(key).toInt(&ok);
    return ok && settings.contains(key) ? std::optional(v) : std::nullopt;
}

} // namespace

// Returns the first obstacle found, as a translated sentence for the user, or nothing when the
// criteria can be used.
std::optional<QString> SoakCriteria::unusableWith(const ReadingColumns& columns) const
{
    const bool ch1 = hasChannel(columns, ReadingColumn::Reading::Ch1);
    const bool ch2 = hasChannel(columns, ReadingColumn::Reading::Ch2);
    if (channelsWithin && !(ch1 && ch2))
        return QCoreApplication::translate("SoakCriteria", "comparing the channels needs both CH1 and CH2");
    // One channel is enough here, unlike for the comparison above, which needs two.
    if ((band || maxStdDev) && !ch1 && !ch2)
        return QCoreApplication::translate("SoakCriteria", "the band and the noise limit need CH1 or CH2");
    if (duration <= std::chrono::milliseconds::zero())
        return QCoreApplication::translate("SoakCriteria", "the duration must be longer than zero");
    // A band of no width, or about no temperature, fails every run whatever the module reads.
    if (band && !std::isfinite(band->reference))
        return QCoreApplication::translate("SoakCriteria", "the band's reference must be a temperature");
    // Written as "not above 0" because a NaN fails every comparison: "<= 0" would let it through.
    // isfinite() then refuses an infinite tolerance, which no reading could break.
    if (band && !(band->tolerance > 0 && std::isfinite(band->tolerance)))
        return QCoreApplication::translate("SoakCriteria", "the band's tolerance must be above 0 °C");
    return std::nullopt;
}

QJsonObject SoakCriteria::toJson() const
{
    // Seconds with their fraction: 90,500 ms is written as 90.5, and fromSeconds() brings it back
    // to the same millisecond.
    QJsonObject json{{kDuration, seconds(duration)}};
    if (band)
        json.insert(kBand, QJsonObject{{kReference, band->reference}, {kTolerance, band->tolerance}});
    JsonLimit::put(json, kChannelsWithin, channelsWithin);
    JsonLimit::put(json, kMaxMisses, maxMisses);
    JsonLimit::put(json, kMaxFaults, maxFaults);
    JsonLimit::put(json, kMaxStdDev, maxStdDev);
    return json;
}

// The reason gathers in why, and an empty why is what counts as success. The texts name the JSON
// keys and are not translated.
std::optional<SoakCriteria> SoakCriteria::fromJson(const QJsonObject& json, QString* error)
{
    QString why;
    SoakCriteria c;
    const QJsonValue duration = json.value(kDuration);
    // A missing key reads as undefined, which is not a double, so this also makes the duration
    // mandatory.
    if (!duration.isDouble() || duration.toDouble() <= 0) {
        why = QStringLiteral("%1 must be a number of seconds above 0").arg(kDuration);
    } else {
        c.duration = fromSeconds(duration.toDouble());
        if (json.contains(kBand)) {
            // A band that is not an object, such as 5 or null, becomes an empty object here and is
            // refused for its missing reference rather than taken as no band.
            const QJsonObject band = json.value(kBand).toObject();
            std::optional<double> tolerance;
            if (!band.value(kReference).isDouble())
                why = QStringLiteral("band.reference must be a number");
            else if (JsonLimit::read(band, kTolerance, tolerance, &why) && !tolerance)
                why = QStringLiteral("band.tolerance must be given");
            else if (tolerance && *tolerance <= 0)
                why = QStringLiteral("band.tolerance must be above 0");
            else if (tolerance)
                c.band = Band{band.value(kReference).toDouble(), *tolerance};
        }
    }
    // The chain stops at the first failure, so a later read cannot replace the first reason. The
    // result of the last read is not needed, since why alone decides below; a failing read
    // therefore has to fill it.
    if (why.isEmpty() && JsonLimit::read(json, kChannelsWithin, c.channelsWithin, &why) &&
        JsonLimit::readCount(json, kMaxMisses, c.maxMisses, &why) &&
        JsonLimit::readCount(json, kMaxFaults, c.maxFaults, &why))
        JsonLimit::read(json, kMaxStdDev, c.maxStdDev, &why);
    if (!why.isEmpty()) {
        // The caller may pass null when the reason does not matter.
        if (error)
            *error = why;
        return std::nullopt;
    }
    return c;
}

// Keys go into whatever group the settings object is in at the time; load() must be called in the
// same group.
void SoakCriteria::save(QSettings& settings) const
{
    settings.setValue(kDuration, seconds(duration));
    // Without a band both halves are removed, so an old reference cannot pair with a later
    // tolerance.
    putOptional(settings, kBandReference, band ? std::optional(band->reference) : std::nullopt);
    putOptional(settings, kBandTolerance, band ? std::optional(band->tolerance) : std::nullopt);
    putOptional(settings, kChannelsWithin, channelsWithin);
    putOptional(settings, kMaxMisses, maxMisses);
    putOptional(settings, kMaxFaults, maxFaults);
    putOptional(settings, kMaxStdDev, maxStdDev);
}

SoakCriteria SoakCriteria::load(const QSettings& settings)
{
    SoakCriteria c;
    // A duration that is missing, unreadable or not above 0 leaves the one a new SoakCriteria
    // starts with.
    if (const std::optional<double> d = doubleSetting(settings, kDuration); d && *d > 0)
        c.duration = fromSeconds(*d);
    const std::optional<double> reference = doubleSetting(settings, kBandReference);
    const std::optional<double> tolerance = doubleSetting(settings, kBandTolerance);
    // Half a band is no band. The tolerance is taken as stored, so a 0 gets this far and is
    // refused by unusableWith().
    if (reference && tolerance)
        c.band = Band{*reference, *tolerance};
    c.channelsWithin = doubleSetting(settings, kChannelsWithin);
    c.maxMisses = intSetting(settings, kMaxMisses);
    c.maxFaults = intSetting(settings, kMaxFaults);
    c.maxStdDev = doubleSetting(settings, kMaxStdDev);
    return c;
}
