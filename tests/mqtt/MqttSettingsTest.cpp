/*
 * Checks how MqttSettings is filled from an INI file, a broker URL and command options, and which
 * error each bad input gives. The file tests write a real file with a chosen mode into a temporary
 * directory, since loading depends on permissions as well as content. Results are either settings
 * or an MqttFailure, so tests establish which one they hold before reading it. Tables of cases
 * drive the mode, URL and topic checks, and the resolve tests also redirect the configuration
 * directory through the environment.
 */
#include "mqtt/MqttSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The password holds a semicolon inside quotes, and ReadsEveryValue expects it back whole and
// without the quotes. Changing a value here means changing the tests that compare it, among them
// the resolve tests.
const char* const kFullFile = R"([broker]
url=mqtts://broker.plant.local:9883
username=bench7
password="s3cret;word"
ca_file=/etc/ssl/plant-ca.pem
cert_file=/etc/kt70/bench7.crt
key_file=/etc/kt70/bench7.key
keepalive=20
[publish]
bench=line3-bench7
topic=plant/kt70
queue=250
reconnect_min_ms=200
reconnect_max_ms=5000
)";

class MqttSettingsFile : public ::testing::Test {
protected:
    // Writes the text to mqtt.ini in the test's directory and returns its path. A second call in
    // the same test replaces the first file. The mode is set by chmod after closing, so the umask
    // has no say in it and a read-only mode such as 0400 does not get in the way of writing.
    QString write(const QByteArray& text, mode_t mode)
    {
        const QString path = dir.filePath(QStringLiteral("mqtt.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }

    // gtest builds a new fixture object for each test, so each gets its own directory, removed
    // with the object.
    QTemporaryDir dir;
};

TEST_F(MqttSettingsFile, ReadsEveryValue)
{
    const auto loaded = MqttSettings::load(write(kFullFile, 0600));
    // The streamed text is evaluated only when the assertion fails, so std::get<MqttFailure> is
    // not reached while the variant holds settings.
    ASSERT_TRUE(std::holds_alternative<MqttSettings>(loaded))
        << qPrintable(describe(std::get<MqttFailure>(loaded)));
    const MqttSettings& s = std::get<MqttSettings>(loaded);
    EXPECT_TRUE(s.tls);
    EXPECT_EQ(s.host, "broker.plant.local");
    EXPECT_EQ(s.port, 9883);
    EXPECT_EQ(s.username, "bench7");
    EXPECT_EQ(s.password, "s3cret;word");
    EXPECT_EQ(s.caFile, "/etc/ssl/plant-ca.pem");
    EXPECT_EQ(s.certFile, "/etc/kt70/bench7.crt");
    EXPECT_EQ(s.keyFile, "/etc/kt70/bench7.key");
    EXPECT_EQ(s.keepAliveSeconds, 20);
    EXPECT_EQ(s.benchName, "line3-bench7");
    EXPECT_EQ(s.topicPrefix, "plant/kt70");
    EXPECT_EQ(s.queueCapacity, 250);
    EXPECT_EQ(s.reconnectMin.count(), 200);
    EXPECT_EQ(s.reconnectMax.count(), 5000);
    // validate() returns an optional failure, so an empty result means the settings are accepted.
    EXPECT_FALSE(s.validate().has_value());
}

// The password is in the file: any access by group or others refuses it, owner-only modes pass.
struct ModeCase {
    mode_t mode;
    bool accepted;
};

// gtest finds this by argument-dependent lookup when it prints a parameter. The mode is shown in
// octal, as in "mode 0640", instead of decimal 416.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << "mode 0" << QString::number(c.mode, 8).toStdString();
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class MqttSettingsMode : public MqttSettingsFile, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MqttSettingsMode, RefusesFilesOthersCanReach)
{
    const QString path = write(kFullFile, GetParam().mode);
    const auto loaded = MqttSettings::load(path);
    ASSERT_EQ(std::holds_alternative<MqttSettings>(loaded), GetParam().accepted);
    // An accepted file holds no failure, and std::get<MqttFailure> below would throw.
    if (GetParam().accepted)
        return;
    const MqttFailure& failure = std::get<MqttFailure>(loaded);
    EXPECT_EQ(failure.error, MqttError::SettingsExposed);
    const QString text = describe(failure);
    // The message must name the file and the remedy, yet keep the password out, although the file
    // it complains about contains one.
    EXPECT_TRUE(text.contains(path)) << qPrintable(text);
    EXPECT_TRUE(text.contains("chmod 600")) << qPrintable(text);
    EXPECT_FALSE(text.contains("s3cret")) << qPrintable(text);
}

// 0620 and 0602 grant write without read, so write access alone is enough to refuse a file. 0400
// shows that the owner needs no write permission.
INSTANTIATE_TEST_SUITE_P(Modes, MqttSettingsMode,
                         ::testing::Values(ModeCase{0600, true}, ModeCase{0400, true}, ModeCase{0640, false},
                                           ModeCase{0604, false}, ModeCase{0620, false},
                                           ModeCase{0644, false}, ModeCase{0602, false}),
                         [](const auto& info) {
                             // Test name suffixes must be unique and made of letters, digits or
                             // underscores. 0640 gives "mode0640".
                             return "mode0" + QString::number(info.param.mode, 8).toStdString();
                         });

TEST_F(MqttSettingsFile, MissingFileAndDirectoryAreNamed)
{
    // A directory exists but is no settings file, and it must give the same error as an absent
    // path.
    for (const QString& path : {dir.filePath("absent.ini"), dir.path()}) {
        const auto loaded = MqttSettings::load(path);
        ASSERT_TRUE(std::holds_alternative<MqttFailure>(loaded)) << qPrintable(path);
        EXPECT_EQ(std::get<MqttFailure>(loaded).error, MqttError::SettingsMissing);
        EXPECT_TRUE(describe(std::get<MqttFailure>(loaded)).contains(path));
    }
}

TEST_F(MqttSettingsFile, BadUrlInFileIsRefused)
{
    // Mode 0600 gets the file past the permission check, so the URL is what refuses it.
    const auto loaded = MqttSettings::load(write("[broker]\nurl=http://broker\n", 0600));
    ASSERT_TRUE(std::holds_alternative<MqttFailure>(loaded));
    EXPECT_EQ(std::get<MqttFailure>(loaded).error, MqttError::BadBrokerUrl);
}

struct UrlCase {
    const char* name;
    const char* url;
    // Empty means the URL must be accepted, and then tls, host and port are compared. With an
    // error set, those three are not looked at.
    std::optional<MqttError> error;
    bool tls;
    const char* host;
    quint16 port;
};

void PrintTo(const UrlCase& c, std::ostream* os)
{
    *os << c.url;
}

class MqttBrokerUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(MqttBrokerUrl, Parses)
{
    const UrlCase& c = GetParam();
    MqttSettings s;
    const std::optional<MqttFailure> failure = s.setBrokerUrl(QString::fromUtf8(c.url));
    // Has to be an ASSERT: past this point a failure implies that c.error has a value, which makes
    // the dereference below valid.
    ASSERT_EQ(failure.has_value(), c.error.has_value());
    if (failure) {
        EXPECT_EQ(failure->error, *c.error);
        // "pw" is the password in the userAndPassword case, and it must not leak into the message.
        EXPECT_FALSE(describe(*failure).contains("pw")) << qPrintable(describe(*failure));
        return;
    }
    EXPECT_EQ(s.tls, c.tls);
    EXPECT_EQ(s.host, c.host);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.brokerUrl(), QStringLiteral("%1://%2:%3").arg(c.tls ? "mqtts" : "mqtt", c.host).arg(c.port));
}

// A lone trailing slash is accepted but a real path is not. In "broker:1883" URL syntax takes
// "broker" for the scheme, so it is refused like any other scheme. Credentials get an error of
// their own.
INSTANTIATE_TEST_SUITE_P(
    Urls, MqttBrokerUrl,
    ::testing::Values(UrlCase{"plainDefaultPort", "mqtt://127.0.0.1", {}, false, "127.0.0.1", 1883},
                      UrlCase{"tlsDefaultPort", "mqtts://broker.plant", {}, true, "broker.plant", 8883},
                      UrlCase{"explicitPort", "mqtt://10.1.2.3:2883/", {}, false, "10.1.2.3", 2883},
                      UrlCase{"otherScheme", "http://broker:80", MqttError::BadBrokerUrl, false, "", 0},
                      UrlCase{"noHost", "mqtt://:1883", MqttError::BadBrokerUrl, false, "", 0},
                      UrlCase{"path", "mqtt://broker/plant/kt70", MqttError::BadBrokerUrl, false, "", 0},
                      UrlCase{"notAUrl", "broker:1883", MqttError::BadBrokerUrl, false, "", 0},
                      UrlCase{"userAndPassword", "mqtt://bench:pw@broker", MqttError::CredentialsInUrl, false,
                              "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MqttSettingsDescribe, MasksThePassword)
{
    MqttSettings s;
    s.username = "bench7";
    s.password = "hunter2-long-secret";
    s.benchName = "b7";
    s.topicPrefix = "plant";
    const QString text = s.describe();
    EXPECT_FALSE(text.contains("hunter2")) << qPrintable(text);
    EXPECT_TRUE(text.contains("bench7"));
    // No URL was set, so this is the default broker address.
    EXPECT_TRUE(text.contains("mqtt://127.0.0.1:1883"));
    s.password.clear();
    EXPECT_TRUE(s.describe().contains("no password"));
}

struct ValidateCase {
    const char* name;
    const char* bench;
    const char* prefix;
    bool valid;
};

void PrintTo(const ValidateCase& c, std::ostream* os)
{
    *os << "bench \"" << c.bench << "\" prefix \"" << c.prefix << '"';
}

class MqttSettingsValidate : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(MqttSettingsValidate, ChecksTopicParts)
{
    MqttSettings s;
    s.benchName = GetParam().bench;
    s.topicPrefix = GetParam().prefix;
    EXPECT_EQ(!s.validate().has_value(), GetParam().valid);
}

// The bench name must be a single non-empty topic level. The prefix may have several levels, but
// none may be empty, which rules out a trailing slash, and none may hold the wildcards + or #.
INSTANTIATE_TEST_SUITE_P(Topics, MqttSettingsValidate,
                         ::testing::Values(ValidateCase{"good", "b7", "plant/kt70", true},
                                           ValidateCase{"noBench", "", "plant", false},
                                           ValidateCase{"benchWithSlash", "line/7", "plant", false},
                                           ValidateCase{"noPrefix", "b7", "", false},
                                           ValidateCase{"plusInPrefix", "b7", "plant/+/kt70", false},
                                           ValidateCase{"hashPrefix", "b7", "#", false},
                                           ValidateCase{"emptyLevel", "b7", "plant//kt70", false},
                                           ValidateCase{"trailingSlash", "b7", "plant/", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Points XDG_CONFIG_HOME into the temporary directory, so a settings file of the user running the
// tests cannot change the results. The "config" directory is not created, so no default file
// exists.
class MqttSettingsResolve : public MqttSettingsFile {
protected:
    void SetUp() override
    {
        // Recorded apart from the value because qgetenv() returns an empty array both for an unset
        // variable and for one set to nothing, and TearDown must restore the right one.
        wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    }
    void TearDown() override
    {
        if (wasSet)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    bool wasSet = false;
    QByteArray saved;
};

TEST_F(MqttSettingsResolve, OptionsOverrideTheFile)
{
    // The URL and the prefix are replaced by the options, while the password and bench name still
    // come from the file.
    const auto resolved = MqttSettings::resolve(write(kFullFile, 0600), "mqtt://10.0.0.9:1999", "line3/kt70");
    ASSERT_TRUE(std::holds_alternative<MqttSettings>(resolved))
        << qPrintable(describe(std::get<MqttFailure>(resolved)));
    const MqttSettings& s = std::get<MqttSettings>(resolved);
    EXPECT_EQ(s.brokerUrl(), "mqtt://10.0.0.9:1999");
    EXPECT_EQ(s.topicPrefix, "line3/kt70");
    EXPECT_EQ(s.password, "s3cret;word");
    EXPECT_EQ(s.benchName, "line3-bench7");
}

TEST_F(MqttSettingsResolve, WithoutTheDefaultFileTheOptionsAndTheHostNameDo)
{
    EXPECT_EQ(MqttSettings::defaultPath(), dir.filePath("config") + "/kt70tool/mqtt.ini");
    // An empty path means the default file, whose absence is no error. Neither option gives a
    // bench name, yet one must be filled in.
    const auto resolved = MqttSettings::resolve({}, "mqtt://127.0.0.1:2883", "plant");
    ASSERT_TRUE(std::holds_alternative<MqttSettings>(resolved))
        << qPrintable(describe(std::get<MqttFailure>(resolved)));
    EXPECT_EQ(std::get<MqttSettings>(resolved).port, 2883);
    EXPECT_FALSE(std::get<MqttSettings>(resolved).benchName.isEmpty());
    EXPECT_TRUE(std::get<MqttSettings>(resolved).password.isEmpty());
}

TEST_F(MqttSettingsResolve, RefusalsComeThrough)
{
    const QString exposed = write(kFullFile, 0644);
    struct Case {
        QString path;
        QString url;
        QString prefix;
        MqttError error;
    };
    // An absent file is an error when its path is given, unlike the absent default file behind the
    // empty paths below it. The last two rows tell a prefix that is missing from one that is
    // malformed.
    const QList<Case> cases{
        {exposed, {}, {}, MqttError::SettingsExposed},
        {dir.filePath("named-but-absent.ini"), "mqtt://h", "p", MqttError::SettingsMissing},
        {{}, "mqtt://user:pw@h", "p", MqttError::CredentialsInUrl},
        {{}, "mqtt://h", {}, MqttError::MissingValue},
        {{}, "mqtt://h", "a/#", MqttError::BadTopic},
    };
    for (const Case& c : cases) {
        const auto resolved = MqttSettings::resolve(c.path, c.url, c.prefix);
        ASSERT_TRUE(std::holds_alternative<MqttFailure>(resolved)) << qPrintable(c.path + " " + c.url);
        EXPECT_EQ(std::get<MqttFailure>(resolved).error, c.error) << qPrintable(c.path + " " + c.url);
    }
}

} // namespace
