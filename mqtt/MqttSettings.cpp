/*
 * Builds the publisher's settings in layers and stops at the first problem, which is returned as a
 * value. resolve() starts from the built-in defaults, takes over the settings file if there is
 * one, lets the command's options override it, fills in a bench name and validates the result
 * last. load() checks the file's permissions before parsing it but does not call validate(), so
 * its result alone may be incomplete. The file's URL and the option's URL both pass through
 * setBrokerUrl().
 */
#include "mqtt/MqttSettings.h"

#include "mqtt/MqttMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>
#include <QUrl>

#include <sys/stat.h>

namespace {

// Octal permission bits: mode 0640 leaves 040 under this mask and is refused, mode 0600 leaves 0
// and passes.
constexpr mode_t kGroupOrOthers = 077;

// An empty result means the file may be loaded. stat() follows symbolic links, so a link is judged
// by its target; a directory counts as missing because it is not a regular file.
std::optional<MqttFailure> checkFile(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return MqttFailure{MqttError::SettingsMissing, path};
    // The password is in there: a file that anyone else may read or change is not trusted with it.
    if (info.st_mode & kGroupOrOthers)
        return MqttFailure{
            // The mask removes the file type bits, and the value is printed as three octal digits,
            // for example 640.
            MqttError::SettingsExposed,
            QStringLiteral("%1 (mode %2)").arg(path).arg(info.st_mode & 0777, 3, 8, QChar('0'))};
    if (!QFileInfo(path).isReadable())
        return MqttFailure{MqttError::SettingsUnreadable, path};
    return std::nullopt;
}

// The two characters are MQTT's wildcards, which a topic being published to may not contain.
// Splitting also exposes empty levels: plant/kt70 passes, while /plant, plant/ and plant//kt70 are
// refused, as is an empty prefix.
bool isTopicPrefix(const QString& prefix)
{
    if (prefix.contains(QLatin1Char('+')) || prefix.contains(QLatin1Char('#')))
        return false;
    const QStringList levels = prefix.split(QLatin1Char('/'));
    return std::none_of(levels.begin(), levels.end(), [](const QString& level) { return level.isEmpty(); });
}

} // namespace

// Absent numeric keys keep the struct's defaults and absent strings become empty. Text that is not
// a number converts to 0, which validate() later refuses for each of the four numeric settings.
std::variant<MqttSettings, MqttFailure> MqttSettings::load(const QString& path)
{
    if (const std::optional<MqttFailure> refused = checkFile(path))
        return *refused;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return MqttFailure{MqttError::SettingsUnreadable, path};

    MqttSettings settings;
    file.beginGroup(QStringLiteral("broker"));
    // Without the key the default host and port remain; a key that is present but empty is refused
    // as a bad URL.
    if (file.contains(QStringLiteral("url"))) {
        if (const std::optional<MqttFailure> bad = settings.setBrokerUrl(file.value("url").toString()))
            return *bad;
    }
    settings.username = file.value("username").toString();
    settings.password = file.value("password").toString();
    settings.caFile = file.value("ca_file").toString();
    settings.certFile = file.value("cert_file").toString();
    settings.keyFile = file.value("key_file").toString();
    settings.keepAliveSeconds = file.value("keepalive", settings.keepAliveSeconds).toInt();
    file.endGroup();

    file.beginGroup(QStringLiteral("publish"));
    settings.benchName = file.value("bench").toString();
    settings.topicPrefix = file.value("topic").toString();
    settings.queueCapacity = file.value("queue", settings.queueCapacity).toInt();
    settings.reconnectMin = std::chrono::milliseconds(
        file.value("reconnect_min_ms", qint64(settings.reconnectMin.count())).toLongLong());
    settings.reconnectMax = std::chrono::milliseconds(
        file.value("reconnect_max_ms", qint64(settings.reconnectMax.count())).toLongLong());
    file.endGroup();
    return settings;
}

QString MqttSettings::defaultPath()
{
    const QString config =
        qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    return config + QStringLiteral("/kt70tool/mqtt.ini");
}

std::variant<MqttSettings, MqttFailure> MqttSettings::resolve(const QString& path, const QString& url,
                                                              const QString& topicPrefix)
{
    const QString file = path.isEmpty() ? defaultPath() : path;
    MqttSettings settings;
    // A path given explicitly is loaded even if nothing is there, so that the caller gets
    // SettingsMissing instead of silently publishing with defaults.
    if (!path.isEmpty() || QFileInfo::exists(file)) {
        auto loaded = load(file);
        if (std::holds_alternative<MqttFailure>(loaded))
            return loaded;
        settings = std::get<MqttSettings>(loaded);
    }
    // Applied after the file so that the options win.
    if (!url.isEmpty()) {
        if (const std::optional<MqttFailure> bad = settings.setBrokerUrl(url))
            return *bad;
    }
    if (!topicPrefix.isEmpty())
        settings.topicPrefix = topicPrefix;
    // The host name is passed through topicLevel() because a bench name must be a single topic
    // level. A name from the file is not converted; validate() refuses it if it does not fit.
    if (settings.benchName.isEmpty())
        settings.benchName = MqttMessages::topicLevel(QSysInfo::machineHostName());
    // Only the merged result is checked, so a file without a topic is acceptable when the option
    // supplies one.
    if (const std::optional<MqttFailure> bad = settings.validate())
        return *bad;
    return settings;
}

// The fields are assigned after both checks, so a refused URL leaves the settings as they were.
std::optional<MqttFailure> MqttSettings::setBrokerUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // A lone slash as path is tolerated. The failure text leaves out the user info, so that a
    // password typed into a bad URL is not repeated in a log.
    if (!url.isValid() || url.host().isEmpty() || (scheme != "mqtt" && scheme != "mqtts") ||
        (!url.path().isEmpty() && url.path() != "/") || url.hasQuery() || url.hasFragment())
        return MqttFailure{MqttError::BadBrokerUrl, url.toDisplayString(QUrl::RemoveUserInfo)};
    // Credentials on a command line end up in the shell's history and in the process list.
    if (!url.userInfo().isEmpty())
        return MqttFailure{MqttError::CredentialsInUrl, url.host()};
    tls = scheme == "mqtts";
    host = url.host();
    port = quint16(url.port(tls ? kTlsPort : kPlainPort));
    return std::nullopt;
}

QString MqttSettings::brokerUrl() const
{
    return QStringLiteral("%1://%2:%3").arg(tls ? "mqtts" : "mqtt", host).arg(port);
}

std::optional<MqttFailure> MqttSettings::validate() const
{
    if (benchName.isEmpty())
        return MqttFailure{MqttError::MissingValue, QStringLiteral("a bench name (publish/bench)")};
    // Unlike the prefix, which may span several levels, the bench name must be exactly one, so a
    // slash is refused too.
    if (benchName.contains(QLatin1Char('/')) || benchName.contains(QLatin1Char('+')) ||
        benchName.contains(QLatin1Char('#')))
        return MqttFailure{MqttError::BadTopic, benchName};
    if (topicPrefix.isEmpty())
        return MqttFailure{MqttError::MissingValue, QStringLiteral("a topic prefix (publish/topic)")};
    if (!isTopicPrefix(topicPrefix))
        return MqttFailure{MqttError::BadTopic, topicPrefix};
    if (queueCapacity < 1)
        return MqttFailure{MqttError::MissingValue, QStringLiteral("a queue of at least one reading")};
    if (keepAliveSeconds < 5)
        return MqttFailure{MqttError::MissingValue, QStringLiteral("a keepalive of at least 5 s")};
    // Equal limits are allowed and make every wait the same.
    if (reconnectMin.count() < 1 || reconnectMax < reconnectMin)
        return MqttFailure{MqttError::MissingValue,
                           QStringLiteral("reconnect_min_ms >= 1 and <= reconnect_max_ms")};
    // True when exactly one of the two is set; both empty means no client certificate.
    if (certFile.isEmpty() != keyFile.isEmpty())
        return MqttFailure{MqttError::TlsSetup,
                           QStringLiteral("a client certificate needs its key, and a key its certificate")};
    return std::nullopt;
}

QString MqttSettings::describe() const
{
    QStringList parts{brokerUrl()};
    if (!username.isEmpty())
        parts << QStringLiteral("user %1").arg(username);
    // Never the password itself, nor its length.
    parts << (password.isEmpty() ? QStringLiteral("no password") : QStringLiteral("password ******"));
    if (!caFile.isEmpty())
        parts << QStringLiteral("CA %1").arg(caFile);
    if (!certFile.isEmpty())
        parts << QStringLiteral("certificate %1 key %2").arg(certFile, keyFile);
    parts << QStringLiteral("bench %1").arg(benchName) << QStringLiteral("topic %1").arg(topicPrefix)
          << QStringLiteral("queue %1").arg(queueCapacity);
    return parts.join(QStringLiteral(", "));
}
