#pragma once

#include <QString>

// Everything that can go wrong between the settings file and the broker, in one vocabulary.
enum class MqttError {
    SettingsMissing,    // the settings file does not exist or is not a regular file
    SettingsExposed,    // group or others may read or write the settings file
    SettingsUnreadable, // it exists but cannot be read or parsed
    BadBrokerUrl,       // not mqtt://host[:port] or mqtts://host[:port]
    CredentialsInUrl,   // user or password written into the broker URL
    MissingValue,       // a value the publisher cannot do without (bench name, topic prefix)
    BadTopic,           // a topic prefix with MQTT wildcards or empty levels
    TlsSetup,           // the CA file, client certificate or key was refused
    ConnectFailed,      // the broker could not be reached
    ConnectRefused,     // the broker answered the connect with a refusal (bad credentials, ...)
    ConnectionLost,     // an established connection went away
};

struct MqttFailure {
    MqttError error;
    QString detail; // the file, URL, value or library message the error is about
};

// The one place where these errors become text.
QString describe(const MqttFailure& failure);
