#pragma once

#include "mqtt/MqttError.h"

#include <QString>
#include <chrono>
#include <optional>
#include <variant>

// Where and how to publish: the broker, the credentials and TLS files, the bench's name and the topic
// prefix. It comes from a settings file readable by its owner alone, so that the password is never
// typed on a command line; the broker URL and the prefix may be overridden by options.
//
//     [broker]
//     url=mqtts://broker.plant.local:8883
//     username=bench7
//     password=...
//     ca_file=/etc/ssl/plant-ca.pem
//     cert_file=          ; client certificate and key, when the broker asks for them
//     key_file=
//     keepalive=30
//     [publish]
//     bench=line3-bench7
//     topic=plant/kt70
//     queue=10000         ; readings held while the broker is away
//     reconnect_min_ms=1000
//     reconnect_max_ms=30000
struct MqttSettings {
    static constexpr quint16 kPlainPort = 1883;
    static constexpr quint16 kTlsPort = 8883;

    bool tls = false;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = kPlainPort;
    QString username;
    QString password;
    QString caFile;
    QString certFile;
    QString keyFile;
    int keepAliveSeconds = 30;

    QString benchName;
    QString topicPrefix;
    int queueCapacity = 10000;
    std::chrono::milliseconds reconnectMin{1000};
    std::chrono::milliseconds reconnectMax{30000};

    // Reads and checks a settings file; refuses one that group or others may read.
    static std::variant<MqttSettings, MqttFailure> load(const QString& path);
    // ${XDG_CONFIG_HOME:-~/.config}/kt70tool/mqtt.ini
    static QString defaultPath();
    // What a command such as "monitor --mqtt URL --topic PREFIX" publishes with: the settings file at
    // path (an absent file is fine only when path is the default one: a broker without credentials),
    // the broker URL and topic prefix from the options where given, the host's name when the file
    // names no bench, all checked.
    static std::variant<MqttSettings, MqttFailure> resolve(const QString& path, const QString& url,
                                                           const QString& topicPrefix);

    // mqtt://host[:port] or mqtts://host[:port]; a URL carrying credentials is refused.
    std::optional<MqttFailure> setBrokerUrl(const QString& url);
    QString brokerUrl() const;
    // Everything the publisher needs is there and well formed.
    std::optional<MqttFailure> validate() const;

    // For logs and messages: every setting, the password masked.
    QString describe() const;
};
