// mqtts:// against mosquitto with a certificate made for the test by openssl: the broker is trusted
// through ca_file, and a broker whose certificate the CA did not sign is not.
#include "base/QtClock.h"
#include "mqtt/MqttPublisher.h"
#include "tests/mqtt/MosquittoBroker.h"
#include "tests/mqtt/SubscriberProcess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An upper bound: qWaitFor() runs the event loop and returns as soon as its condition holds.
constexpr int kWaitMs = 5000;

// Runs openssl in dir, so relative file names in args land there. A program that cannot be
// started, takes over ten seconds, crashes or exits with a non-zero code gives false.
bool run(const QString& dir, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A certificate authority and a server certificate for 127.0.0.1 that it signed, in dir.
bool makeCertificates(const QString& dir, const QString& ca)
{
    // A new P-256 key for each certificate. -nodes leaves it unencrypted, so openssl does not stop
    // to ask for a passphrase.
    const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile san(dir + "/san.ext");
    if (!san.open(QIODevice::WriteOnly))
        return false;
    // The client connects to an IP address, so the certificate must list it as an IP entry in
    // subjectAltName. The file is closed before openssl reads it.
    san.write("subjectAltName=IP:127.0.0.1\n");
    san.close();
    // The order matters: the CA first, then the server's key and request, then the signing that
    // needs both. && stops at the first failure. The extension is passed at signing because that
    // is the step that writes it into the certificate.
    return run(dir, QStringList{"req", "-x509"} + key +
                        QStringList{"-keyout", ca + ".key", "-out", ca + ".crt", "-days", "1", "-subj",
                                    "/CN=" + ca}) &&
           run(dir,
               QStringList{"req"} + key +
                   QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"}) &&
           run(dir, {"x509", "-req", "-in", "server.csr", "-CA", ca + ".crt", "-CAkey", ca + ".key",
                     "-CAcreateserial", "-out", "server.crt", "-days", "1", "-extfile", "san.ext"});
}

class MqttTlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(makeCertificates(dir.path(), "plant-ca")) << "openssl could not make the certificates";
        // A self-signed certificate that had no part in signing server.crt, for the test that must
        // refuse the broker.
        ASSERT_TRUE(run(dir.path(), {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                                     "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "other.key", "-out",
                                     "other-ca.crt", "-days", "1", "-subj", "/CN=other-ca"}));
        // The broker's TLS lines have to be added before start(), which launches it with that
        // configuration.
        broker.addConfigLine("cafile " + dir.filePath("plant-ca.crt"));
        broker.addConfigLine("certfile " + dir.filePath("server.crt"));
        broker.addConfigLine("keyfile " + dir.filePath("server.key"));
        ASSERT_TRUE(broker.start()) << qPrintable(broker.errorString());
        settings = broker.settings();
        // Keeps the broker's other settings and switches the URL to mqtts. caFile is left to each
        // test, since it is what they vary.
        ASSERT_FALSE(
            settings.setBrokerUrl(QStringLiteral("mqtts://127.0.0.1:%1").arg(broker.port())).has_value());
    }

    // Declared first and therefore destroyed last, so the certificate files outlive the broker
    // that is configured with their paths.
    QTemporaryDir dir;
    QtClock clock;
    MosquittoBroker broker;
    MqttSettings settings;
};

TEST_F(MqttTlsTest, PublishesOverTlsToABrokerTheCaVouchesFor)
{
    SubscriberProcess sub;
    // The subscription stands before anything is published, so the reading cannot slip past it.
    // The subscriber needs the CA too, as it uses the same TLS port.
    ASSERT_TRUE(sub.start(broker.port(), "plant/#", {"--cafile", dir.filePath("plant-ca.crt")}))
        << qPrintable(sub.output());
    settings.caFile = dir.filePath("plant-ca.crt");
    MqttPublisher publisher(clock, settings);
    publisher.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return publisher.isConnected(); }, kWaitMs));
    publisher.publishReading({"5A3C", "ch1", 25.3, "°C", "ok", QDateTime::currentDateTime()});
    EXPECT_TRUE(QTest::qWaitFor([&] { return sub.messagesOn("plant/5A3C/ch1").size() == 1; }, kWaitMs))
        << qPrintable(sub.output());
}

TEST_F(MqttTlsTest, RefusesABrokerItsCaDidNotSign)
{
    settings.caFile = dir.filePath("other-ca.crt");
    MqttPublisher publisher(clock, settings);
    QList<MqttFailure> problems;
    // Connected before start(), so a problem reported from inside that call is caught as well.
    QObject::connect(&publisher, &MqttPublisher::problem, [&](const MqttFailure& f) { problems << f; });
    publisher.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !problems.isEmpty(); }, kWaitMs));
    EXPECT_FALSE(publisher.isConnected());
    // ConnectRefused would be the wrong error here, since the connection must fail over the
    // certificate.
    EXPECT_NE(problems.front().error, MqttError::ConnectRefused) << qPrintable(describe(problems.front()));
}

TEST_F(MqttTlsTest, MissingCaFileIsNamed)
{
    settings.caFile = dir.filePath("absent.crt");
    MqttPublisher publisher(clock, settings);
    QList<MqttFailure> problems;
    QObject::connect(&publisher, &MqttPublisher::problem, [&](const MqttFailure& f) { problems << f; });
    publisher.start();
    // There is no wait before this check, so the problem must be emitted within start() itself.
    ASSERT_FALSE(problems.isEmpty()) << "a file that is not there fails at once";
    EXPECT_EQ(problems.front().error, MqttError::TlsSetup);
    EXPECT_TRUE(describe(problems.front()).contains("absent.crt")) << qPrintable(describe(problems.front()));
}

} // namespace
