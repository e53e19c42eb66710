/*
 * Turns a failure into one line of translated text: text() picks the English template for the
 * error, and describe() translates it and puts the detail in the place of %1.
 */
#include "mqtt/MqttError.h"

#include <QCoreApplication>

namespace {

// QT_TRANSLATE_NOOP only marks a string for extraction and yields it unchanged. Its context must
// stay the one describe() passes to translate(), or the lookup finds nothing and the English text
// appears.
const char* text(MqttError error)
{
    switch (error) {
    case MqttError::SettingsMissing:
        return QT_TRANSLATE_NOOP("MqttError", "MQTT settings file %1 not found");
    case MqttError::SettingsExposed:
        return QT_TRANSLATE_NOOP("MqttError", "MQTT settings file %1 refused: group or others may read it "
                                              "(it holds the broker password); run chmod 600 on it");
    case MqttError::SettingsUnreadable:
        return QT_TRANSLATE_NOOP("MqttError", "MQTT settings file %1 cannot be read");
    case MqttError::BadBrokerUrl:
        return QT_TRANSLATE_NOOP("MqttError",
                                 "broker URL \"%1\" is not mqtt://host[:port] or mqtts://host[:port]");
    case MqttError::CredentialsInUrl:
        return QT_TRANSLATE_NOOP("MqttError", "broker URL for %1 carries a user or password; "
                                              "put them in the settings file instead");
    case MqttError::MissingValue:
        return QT_TRANSLATE_NOOP("MqttError", "MQTT settings lack %1");
    case MqttError::BadTopic:
        return QT_TRANSLATE_NOOP("MqttError", "topic prefix \"%1\" may not hold +, # or empty levels");
    case MqttError::TlsSetup:
        return QT_TRANSLATE_NOOP("MqttError", "TLS files refused: %1");
    case MqttError::ConnectFailed:
        return QT_TRANSLATE_NOOP("MqttError", "broker not reached: %1");
    case MqttError::ConnectRefused:
        return QT_TRANSLATE_NOOP("MqttError", "broker refused the connection: %1");
    case MqttError::ConnectionLost:
        return QT_TRANSLATE_NOOP("MqttError", "connection to the broker lost: %1");
    }
    // Reached only by a value outside the enum; the detail then stands alone.
    return "%1";
}

} // namespace

QString describe(const MqttFailure& failure)
{
    // The detail goes in after the lookup, which needs the bare template: BadTopic with a/+ looks
    // up the text with %1 and then shows "a/+".
    return QCoreApplication::translate("MqttError", text(failure.error)).arg(failure.detail);
}
