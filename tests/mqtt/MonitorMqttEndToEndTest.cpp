// kt70ctl monitor --mqtt against the simulated module and a real broker: the rows on stdout and in
// the CSV file, and the same readings on the broker.
#include "tests/ctl/CtlRun.h"
#include "tests/mqtt/MosquittoBroker.h"
#include "tests/mqtt/SubscriberProcess.h"
#include "tests/support/SimProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

constexpr int kWaitMs = 5000;

class MonitorMqttEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broker.start()) << qPrintable(broker.errorString());
        ASSERT_TRUE(sim.start({"--com", "4", "--no-drift", "--fault", "2"})) << qPrintable(sim.errorString());
        ctl = std::make_unique<CtlRun>(sim.overrideDir());
    }

    QString settingsFile(mode_t mode)
    {
        const QString path = sim.overrideDir() + "/mqtt.ini";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[broker]\nusername=bench7\npassword=\"open;sesame\"\n[publish]\nbench=line3-bench7\n");
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }

    QStringList monitor(const QString& settings, const QString& csv) const
    {
        return {"monitor", "--interval", "100ms",
                "--count", "5",          "--csv",
                csv,       "--mqtt",     QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port()),
                "--topic", "plant/kt70", "--mqtt-settings",
                settings,  "--port",     QStringLiteral("COM%1").arg(sim.comNumber())};
    }

    static QJsonObject json(const QByteArray& payload) { return QJsonDocument::fromJson(payload).object(); }

    MosquittoBroker broker;
    SimProcess sim;
    std::unique_ptr<CtlRun> ctl;
};

TEST_F(MonitorMqttEndToEnd, EveryPollReachesTheBrokerAndTheCsv)
{
    SubscriberProcess sub;
    ASSERT_TRUE(sub.start(broker.port(), "plant/kt70/#")) << qPrintable(sub.output());
    const QString csv = sim.overrideDir() + "/poll.csv";
    const CtlRun::Result r = ctl->run(monitor(settingsFile(0600), csv));
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts).size(), 6) << qPrintable(r.out);
    EXPECT_TRUE(r.err.contains("MQTT: connected to mqtt://127.0.0.1:")) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains("password ******")) << qPrintable(r.err);
    EXPECT_FALSE(r.err.contains("sesame")) << qPrintable(r.err);

    ASSERT_TRUE(QTest::qWaitFor([&] { return sub.messagesOn("plant/kt70/5A3C/ch2").size() >= 5; }, kWaitMs))
        << qPrintable(sub.output());
    const QList<SubscriberProcess::Message> ch1 = sub.messagesOn("plant/kt70/5A3C/ch1");
    ASSERT_EQ(ch1.size(), 5) << qPrintable(sub.output());
    for (const SubscriberProcess::Message& message : ch1) {
        const QJsonObject m = json(message.payload);
        EXPECT_EQ(m["value"].toDouble(), 25.3);
        EXPECT_EQ(m["outcome"].toString(), "ok");
        EXPECT_EQ(m["unit"].toString(), "°C");
    }
    // One count per module: each poll's ch1 then ch2.
    QList<qint64> seqs;
    for (const SubscriberProcess::Message& message : sub.messages()) {
        if (message.topic.endsWith("/ch1") || message.topic.endsWith("/ch2"))
            seqs << json(message.payload)["seq"].toInteger();
    }
    EXPECT_EQ(seqs, (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Channel 2's sensor is open: no number, and the reason.
    const QJsonObject ch2 = json(sub.messagesOn("plant/kt70/5A3C/ch2").front().payload);
    EXPECT_TRUE(ch2["value"].isNull());
    EXPECT_EQ(ch2["outcome"].toString(), "fault");

    // The run is over: module and bench offline, retained.
    EXPECT_TRUE(
        sub.waitFor("plant/kt70/bench/line3-bench7/status", "offline", std::chrono::milliseconds(kWaitMs)));
    ASSERT_FALSE(sub.messagesOn("plant/kt70/5A3C/status").isEmpty());
    EXPECT_FALSE(json(sub.messagesOn("plant/kt70/5A3C/status").back().payload)["online"].toBool());

    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count(",25.3,,fault\n"), 5);
}

TEST_F(MonitorMqttEndToEnd, SettingsOthersCanReadStopTheRunBeforeItPolls)
{
    const CtlRun::Result r = ctl->run(monitor(settingsFile(0644), sim.overrideDir() + "/poll.csv"));
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains("chmod 600")) << qPrintable(r.err);
    EXPECT_FALSE(r.err.contains("sesame")) << qPrintable(r.err);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
}

TEST_F(MonitorMqttEndToEnd, CredentialsInTheUrlAreRefused)
{
    QStringList args = monitor(settingsFile(0600), sim.overrideDir() + "/poll.csv");
    args[args.indexOf("--mqtt") + 1] =
        QStringLiteral("mqtt://bench7:open-sesame@127.0.0.1:%1").arg(broker.port());
    const CtlRun::Result r = ctl->run(args);
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains("settings file")) << qPrintable(r.err);
    EXPECT_FALSE(r.err.contains("sesame")) << qPrintable(r.err);
}

TEST_F(MonitorMqttEndToEnd, ABatchUnitsRecordReachesTheBroker)
{
    SubscriberProcess sub;
    ASSERT_TRUE(sub.start(broker.port(), "plant/kt70/+/record")) << qPrintable(sub.output());
    const QString profile = sim.overrideDir() + "/line-a.json";
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"name": "line A", "parameters": {"offset1": 0.5}})");
    file.close();
    const CtlRun::Result r = ctl->run(
        {"batch", profile, "--once", "--db", sim.overrideDir() + "/units.sqlite", "--operator", "ann",
         "--mqtt", QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port()), "--topic", "plant/kt70",
         "--mqtt-settings", settingsFile(0600), "--port", QStringLiteral("COM%1").arg(sim.comNumber())});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.out + r.err);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !sub.messagesOn("plant/kt70/5A3C/record").isEmpty(); }, kWaitMs))
        << qPrintable(sub.output());
    const QJsonObject record = json(sub.messagesOn("plant/kt70/5A3C/record").front().payload);
    EXPECT_EQ(record["verdict"].toString(), "PASS");
    EXPECT_EQ(record["operator"].toString(), "ann");
    EXPECT_EQ(record["profile"].toString(), "line A");
    EXPECT_EQ(record["profile_sha256"].toString().size(), 64);
    bool offsetSeen = false;
    for (const QJsonValue v : record["values"].toArray()) {
        if (v["param"].toString() != "offset1")
            continue;
        offsetSeen = true;
        EXPECT_EQ(v["written"].toDouble(), 0.5);
        EXPECT_EQ(v["read_back"].toDouble(), 0.5);
    }
    EXPECT_TRUE(offsetSeen) << qPrintable(sub.messagesOn("plant/kt70/5A3C/record").front().payload);
}

} // namespace
