#pragma once

#include "mqtt/MqttSettings.h"

#include <QFileDevice>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <chrono>

// Debian's mosquitto broker as a child process on a free port of 127.0.0.1, with a generated
// configuration in a private directory. mosquitto cannot listen on port 0 and report the port, so a
// port is found free by binding to it, then handed to mosquitto; a collision with another process
// in between is retried on another port. Sessions and retained messages persist across stop() and
// start() (on the same port), as on a plant's broker that is restarted.
class MosquittoBroker {
public:
    static constexpr std::chrono::milliseconds kReadyTimeout{5000};

    struct User {
        QString name;
        QString password;
    };

    MosquittoBroker();
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    // With users, only they may connect (a password file made with mosquitto_passwd).
    void setUsers(const QList<User>& users) { m_users = users; }
    // Further lines for mosquitto.conf, e.g. "max_queued_messages 0".
    void addConfigLine(const QString& line) { m_extraConfig << line; }

    // Starts the broker and waits until it accepts connections; again after stop(), on the same port.
    bool start();
    // SIGTERM and a bounded wait: the broker saves its sessions and retained messages.
    bool stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }
    QString directory() const { return m_dir.path(); }
    // Settings that reach this broker, with short reconnect waits for tests.
    MqttSettings settings() const;
    // Writes the tool's settings file for this broker, publishing as the bench under the topic, with
    // these permissions (the tool refuses a file that others may read); false if it cannot.
    bool writeToolSettings(const QString& path, const QString& bench, const QString& topic,
                           QFileDevice::Permissions permissions) const;

    static QString program();
    // A port of 127.0.0.1 that nothing listened on a moment ago.
    static quint16 freePort();

private:
    bool writeConfig();
    bool launch();
    bool waitUntilListening();

    QTemporaryDir m_dir;
    QProcess m_process;
    QList<User> m_users;
    QStringList m_extraConfig;
    quint16 m_port = 0;
    QString m_error;
};
