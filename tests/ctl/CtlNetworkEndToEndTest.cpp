// kt70ctl, the built binary, reaching kt70sim behind a gateway on loopback: Modbus TCP and RTU over TCP,
// the simulator on ports it picked itself; and the refusals and connection failures said in words.
#include "tests/ctl/CtlRun.h"
#include "tests/support/SimProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Lets the command lines be written as plain literals. Values known only at run time, such as a
// path or a port, are appended to the list with <<.
QStringList words(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* w : list)
        out << QString::fromUtf8(w);
    return out;
}

std::string shown(const CtlRun::Result& r)
{
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

// Both transports from one table: the scheme kt70sim prints its address under.
class CtlOverNetwork : public ::testing::TestWithParam<const char*> {
protected:
    // Has to be called before ctl() or readJson(), since it fills in address and creates ctlRun.
    // It returns void because the ASSERT macros need that.
    void startSim(QStringList args)
    {
        // Port 0 leaves the choice to the system, so tests running at the same time do not compete
        // for a number. Both listeners are opened for either transport, and the test parameter
        // then selects which address is used.
        args << QStringLiteral("--tcp-listen") << QStringLiteral("0") << QStringLiteral("--rtu-tcp-listen")
             << QStringLiteral("0") << QStringLiteral("--no-drift");
        ASSERT_TRUE(sim.start(args)) << qPrintable(sim.errorString());
        address = sim.address(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(address.startsWith(QStringLiteral("%1://127.0.0.1:").arg(QLatin1String(GetParam()))))
            << qPrintable(sim.readyLine());
        // Created only now, because the folder comes from the simulator, which has just been
        // started.
        ctlRun = std::make_unique<CtlRun>(sim.overrideDir());
    }
    // Takes the list by value, so adding the port does not alter the caller's copy.
    CtlRun::Result ctl(QStringList args) { return ctlRun->run(args << QStringLiteral("--port") << address); }
    // Uses EXPECT since a function that returns a value cannot use ASSERT. After a failed run the
    // test goes on with whatever object could be parsed, and its own checks report the missing
    // values.
    QJsonObject readJson(std::initializer_list<const char*> params, const char* station = "1")
    {
        const CtlRun::Result r = ctl(words({"read", "--json", "--address", station}) + words(params));
        EXPECT_EQ(r.exitCode, 0) << shown(r);
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }

    SimProcess sim;
    QString address;
    std::unique_ptr<CtlRun> ctlRun;
};

TEST_P(CtlOverNetwork, ReadsAndWritesWithReadBack)
{
    startSim(words({"--ch1", "-7.5", "--id", "0x1234"}));
    const QJsonObject before = readJson({"ch1", "id", "offset1"});
    EXPECT_DOUBLE_EQ(before.value("ch1").toDouble(), -7.5);
    EXPECT_EQ(before.value("id").toInt(), 0x1234);
    EXPECT_DOUBLE_EQ(before.value("offset1").toDouble(), 0.0);

    // The write and the read after it are separate processes, so the 1.5 can only come back from
    // the simulated module, not from something the writer remembered.
    const CtlRun::Result written = ctl(words({"write", "offset1=1.5"}));
    ASSERT_EQ(written.exitCode, 0) << shown(written);
    EXPECT_DOUBLE_EQ(readJson({"offset1"}).value("offset1").toDouble(), 1.5);
}

TEST_P(CtlOverNetwork, ScanFindsEveryStationBehindTheGateway)
{
    // IDs follow the station number and not the position in the list: station 5 gets 100 + 5 - 1 =
    // 104, although it is third. Stations 3, 4 and 6 are scanned but absent, and must neither
    // appear in the result nor make the scan fail.
    startSim(words({"--stations", "1,2,5", "--id", "100"}));
    const CtlRun::Result r = ctl(words({"scan", "--stations", "1-6", "--json"}));
    ASSERT_EQ(r.exitCode, 0) << shown(r);
    const QJsonArray found = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QList<int> stations, ids;
    for (const QJsonValue& v : found) {
        stations << v.toObject().value("station").toInt();
        ids << v.toObject().value("id").toInt();
    }
    EXPECT_EQ(stations, (QList<int>{1, 2, 5}));
    EXPECT_EQ(ids, (QList<int>{100, 101, 104}));
}

TEST_P(CtlOverNetwork, MonitorPollsAndSaysTheAddressInItsRecord)
{
    startSim(words({"--ch1", "31.2"}));
    const QString csv = sim.overrideDir() + QStringLiteral("/monitor.csv");
    const CtlRun::Result r =
        ctl(words({"monitor", "ch1", "--interval", "50ms", "--count", "3", "--csv"}) << csv);
    ASSERT_EQ(r.exitCode, 0) << shown(r);
    // Exactly one mention for each of the three polls, so a summary that repeated the value on
    // stdout would break this count.
    EXPECT_EQ(r.out.count(QStringLiteral("31.2")), 3) << shown(r);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString record = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(record.contains(address)) << qPrintable(record);
    // The test looks for rtu+ because the letters tcp occur in both schemes.
    const QString framing = address.startsWith(QLatin1String("rtu+")) ? QStringLiteral("RTU over TCP")
                                                                      : QStringLiteral("Modbus TCP");
    EXPECT_TRUE(record.contains(framing)) << qPrintable(record);
}

TEST_P(CtlOverNetwork, ChamberJudgesFourStations)
{
    // All four stations read 25 on both channels, so comparing them with station 1 as the
    // reference has to end in PASS for each.
    startSim(words({"--stations", "1-4", "--no-drift", "--ch1", "25", "--ch2", "25"}));
    const QString csv = sim.overrideDir() + QStringLiteral("/chamber.csv");
    // The reference from station 1 and a short hold, so that the cycles make a step that is judged.
    ctlRun->start(words({"chamber", "--stations", "1-4", "--interval", "100ms", "--reference-station", "1",
                         "--band", "0.3", "--hold", "200ms", "--csv"})
                  << csv << "--port" << address);
    // Six cycles over the four stations recorded (a step held and judged), then the run is ended as a
    // technician ends it.
    auto rows = [&] {
        // Opens the file anew on each look and counts line ends, so a row only half written is not
        // counted yet. Before the file exists the count is 0.
        QFile f(csv);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).count(u'\n') : 0;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() > 0; }, 5000)) << "no record begun";
    // The number of lines present at the first look. If a measured row is already among them, the
    // target below moves up with it and the wait merely lasts a little longer.
    const qsizetype header = rows();
    // 24 rows are six cycles of four stations. At 100 ms a cycle that is roughly 0.6 s, well
    // inside the 5 s limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() >= header + 24; }, 5000))
        << qPrintable(QString::fromUtf8(ctlRun->process().readAllStandardError()));
    ::kill(pid_t(ctlRun->process().processId()), SIGINT);
    // The command was given no --count, so it is the interrupt that ends the run. It must still
    // print its verdicts and exit with 0, as after a normal end.
    const CtlRun::Result r = ctlRun->finish();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << shown(r);
    for (int station = 1; station <= 4; ++station) {
        // The simulator was given no ID here and numbers the stations from 0x5A3C upwards, so
        // station 4 is 0x5A3F, or 23103.
        const int id = 0x5A3C + station - 1;
        const QString row =
            QStringLiteral("%1 %2 (0x%3) PASS").arg(station).arg(id).arg(QString::number(id, 16).toUpper());
        // simplified() reduces runs of spaces to one, which keeps the check independent of the
        // column widths in the table.
        EXPECT_TRUE(r.out.simplified().contains(row)) << qPrintable(row) << "\n" << shown(r);
    }
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(address)) << "the record names the gateway";
}

TEST_P(CtlOverNetwork, SerialSettingsAreRefusedWithANetworkPort)
{
    // The simulator is running and reachable, so the exit code 1 below comes from the options and
    // not from a failed connection.
    startSim({});
    for (const char* option : {"--baud", "--parity", "--stop"}) {
        // The comparison goes through QByteArray to compare the text; == between two char pointers
        // would compare addresses.
        const char* value = QByteArray(option) == "--parity" ? "even" : "2";
        const CtlRun::Result r = ctl(words({"read", "ch1", option, value}));
        EXPECT_EQ(r.exitCode, 1) << shown(r);
        EXPECT_TRUE(r.err.contains(QStringLiteral("gateway owns the serial side"))) << shown(r);
    }
}

TEST_P(CtlOverNetwork, TrafficLogNamesTheAddressAsThePort)
{
    startSim({});
    const QString log = sim.overrideDir() + QStringLiteral("/traffic.log");
    ASSERT_EQ(ctl(words({"read", "ch1", "--log"}) << log).exitCode, 0);
    // Calls run() directly, because ctl() would add --port and this command only reads the log
    // file.
    const CtlRun::Result shownLog = ctlRun->run(words({"log", "show"}) << log);
    ASSERT_EQ(shownLog.exitCode, 0) << shown(shownLog);
    EXPECT_TRUE(shownLog.out.contains(address)) << shown(shownLog);
}

INSTANTIATE_TEST_SUITE_P(Transports, CtlOverNetwork, ::testing::Values("tcp", "rtu+tcp"),
                         [](const auto& info) {
                             // Test names may contain only letters, digits and underscores, so the
                             // plus sign in rtu+tcp rules out using the parameter itself.
                             return std::string(info.param == std::string("tcp") ? "ModbusTcp"
                                                                                 : "RtuOverTcp");
                         });

// Only the Modbus TCP listener is opened, and station 1 is left out on purpose: detect has to
// search the stations behind the gateway and not just try the first.
TEST(CtlNetworkDetect, ScansStationsBehindAModbusTcpGateway)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start(words({"--tcp-listen", "0", "--stations", "3,7", "--no-drift"})))
        << qPrintable(sim.errorString());
    CtlRun ctl(sim.overrideDir());
    const CtlRun::Result r =
        ctl.run(words({"detect", "--json", "--port"}) << sim.address(QStringLiteral("tcp")));
    ASSERT_EQ(r.exitCode, 0) << shown(r);
    QList<int> stations;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out.toUtf8()).array())
        stations << v.toObject().value("station").toInt();
    EXPECT_EQ(stations, (QList<int>{3, 7}));
}

// name becomes the last part of the test's name, port is passed to --port as it stands, and says
// is the part of the message particular to that mistake.
struct BadAddressCase {
    const char* name;
    const char* port;
    const char* says;
};

class CtlBadAddress : public ::testing::TestWithParam<BadAddressCase> {};

// No simulator or server is started here. An attempt to connect that failed would give exit code
// 5, as the gateway tests below show, so code 1 tells that the address was turned down first.
// Besides its own reason, the message must also show a form that is accepted.
TEST_P(CtlBadAddress, IsRefusedBeforeAnyConnectionWithTheAcceptedForms)
{
    QTemporaryDir ports;
    CtlRun ctl(ports.path());
    const CtlRun::Result r = ctl.run(words({"read", "ch1", "--port", GetParam().port}));
    EXPECT_EQ(r.exitCode, 1) << shown(r);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(GetParam().says))) << shown(r);
    EXPECT_TRUE(r.err.contains(QStringLiteral("rtu+tcp://HOST:PORT"))) << shown(r);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CtlBadAddress,
    ::testing::Values(BadAddressCase{"PortOutOfRange", "tcp://127.0.0.1:70000", "1 .. 65535"},
                      BadAddressCase{"Path", "tcp://127.0.0.1:1502/modbus", "no path"},
                      BadAddressCase{"Credentials", "rtu+tcp://op:pw@127.0.0.1:4001", "no user or password"},
                      BadAddressCase{"UnknownScheme", "udp://127.0.0.1:502", "not a network address"}),
    [](const auto& info) { return std::string(info.param.name); });

// kt70ctl run to its end while this process serves its loopback peers.
CtlRun::Result runServing(CtlRun& ctl, const QStringList& args)
{
    // Started without waiting, because the fake gateway lives in this same thread and can answer
    // only while its event loop runs.
    ctl.start(args);
    QProcess& p = ctl.process();
    // The same limit that CtlRun uses for its own runs.
    const QDeadlineTimer deadline(CtlRun::kTimeout.count());
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        // Here the server accepts the connection and its handlers reply. A wait that only blocked
        // on the child would leave the request unanswered, and the gateway would look silent in
        // all these tests.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        p.waitForFinished(10);
    }
    // The child has normally ended by now, so a short wait is enough to collect its result.
    return ctl.finish(std::chrono::milliseconds(100));
}

// The exit codes in this group tell the failures apart: 5 when the connection is refused or
// closed, 2 when no reply comes, 3 when the gateway answers with an exception.
TEST(CtlGatewayFailure, RefusedConnectionIsSaidWithTheAddress)
{
    // Listening on port 0 and closing again yields a port number that was free a moment ago.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close(); // nothing listens there now
    QTemporaryDir ports;
    CtlRun ctl(ports.path());
    // A plain run() will do, since no server in this process has to be served meanwhile.
    const CtlRun::Result r =
        ctl.run(words({"read", "ch1", "--port"}) << QStringLiteral("tcp://127.0.0.1:%1").arg(port));
    EXPECT_EQ(r.exitCode, 5) << shown(r);
    EXPECT_TRUE(r.err.contains(QStringLiteral("connection refused by 127.0.0.1:%1").arg(port))) << shown(r);
}

TEST(CtlGatewayFailure, GatewayThatNeverAnswersIsNoReply)
{
    QTcpServer silent; // takes the connection and says nothing
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir ports;
    CtlRun ctl(ports.path());
    const CtlRun::Result r =
        runServing(ctl, words({"read", "ch1", "--port"})
                            << QStringLiteral("tcp://127.0.0.1:%1").arg(silent.serverPort()));
    // The connection itself succeeds, so this is code 2 and not 5. The message names unit 1
    // although the command gave no --address.
    EXPECT_EQ(r.exitCode, 2) << shown(r);
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("tcp://127.0.0.1:%1 unit 1: ch1: no reply").arg(silent.serverPort())))
        << shown(r);
}

TEST(CtlGatewayFailure, GatewayThatClosesIsSaidAsSuch)
{
    QTcpServer closing;
    ASSERT_TRUE(closing.listen(QHostAddress::LocalHost, 0));
    // Connected before the child starts; the handler then runs from the event loop in
    // runServing().
    QObject::connect(&closing, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = closing.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            // The length field announces 5 bytes: unit, function, byte count and two bytes of
            // data. Only the first three are sent, so the client is left waiting for the rest when
            // the connection closes.
            s->write(QByteArray::fromHex("000100000005010302")); // part of a reply, then gone
            s->flush();
            s->disconnectFromHost();
        });
    });
    QTemporaryDir ports;
    CtlRun ctl(ports.path());
    const CtlRun::Result r =
        runServing(ctl, words({"read", "ch1", "--port"})
                            << QStringLiteral("tcp://127.0.0.1:%1").arg(closing.serverPort()));
    EXPECT_EQ(r.exitCode, 5) << shown(r);
    EXPECT_TRUE(r.err.contains(QStringLiteral("gateway closed the connection"))) << shown(r);
}

TEST(CtlGatewayFailure, GatewayExceptionIsSaidInWords)
{
    QTcpServer gateway; // answers every request with 0B, as a gateway whose module is silent
    ASSERT_TRUE(gateway.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&gateway, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = gateway.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
            const QByteArray request = s->readAll();
            // The first four bytes, transaction and protocol, are copied so that the client
            // accepts the reply as its own. The length is 3 for unit, function and code; byte 6 of
            // the request is the unit. 83 is function 03 with the top bit set, which marks an
            // exception, and 0B is the exception code.
            s->write(request.left(4) + QByteArray::fromHex("0003") + request.mid(6, 1) +
                     QByteArray::fromHex("830B"));
        });
    });
    QTemporaryDir ports;
    CtlRun ctl(ports.path());
    const CtlRun::Result r =
        runServing(ctl, words({"read", "ch1", "--port"})
                            << QStringLiteral("tcp://127.0.0.1:%1").arg(gateway.serverPort()));
    EXPECT_EQ(r.exitCode, 3) << shown(r);
    EXPECT_TRUE(r.err.contains(QStringLiteral("gateway target device failed to respond"))) << shown(r);
}

} // namespace

namespace {

// pymodbus's TCP server, a Modbus TCP peer written by others, on a free loopback port.
class PymodbusPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server is told its port on the command line, so a free one has to be found first and
        // released before the server starts.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
        // Joins stderr to stdout, so that the message for a server that never listens also shows
        // what Python printed as an error.
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(QStringLiteral(KT70_SYSTEM_PYTHON),
                     {QStringLiteral(KT70_PYMODBUS_SERVER), QString::number(port)});
        // Says only that the process exists. Python still has to load and open the port, hence the
        // second, longer wait.
        ASSERT_TRUE(server.waitForStarted(5000));
        // Listening once a connection is taken.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // A new socket for each attempt; it closes at the end of the lambda, so the probe
                // leaves no connection open.
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                return s.waitForConnected(100);
            },
            10000))
            << qPrintable(QString::fromLocal8Bit(server.readAll()));
    }
    // The server is asked to stop and killed if it has not done so within 3 s. This also runs when
    // an ASSERT in SetUp has failed, so a server that never began to listen is not left behind.
    void TearDown() override
    {
        server.terminate();
        if (!server.waitForFinished(3000))
            server.kill();
    }
    // Added at the end of a command line with +.
    QStringList at() const
    {
        return {QStringLiteral("--port"), QStringLiteral("tcp://127.0.0.1:%1").arg(port)};
    }

    QProcess server;
    quint16 port = 0;
    // The folder for the CtlRun of each test, as there is no simulator here to supply one.
    QTemporaryDir ports;
};

TEST_F(PymodbusPeer, ReadsWritesAndReadsBack)
{
    CtlRun ctl(ports.path());
    // The values expected below are set in the server script, so the two have to be changed
    // together.
    const CtlRun::Result read = ctl.run(words({"read", "--json", "ch1", "ch2", "id", "offset1"}) + at());
    ASSERT_EQ(read.exitCode, 0) << shown(read);
    const QJsonObject json = QJsonDocument::fromJson(read.out.toUtf8()).object();
    EXPECT_DOUBLE_EQ(json.value("ch1").toDouble(), 25.3);
    EXPECT_DOUBLE_EQ(json.value("ch2").toDouble(), 24.6);
    EXPECT_EQ(json.value("id").toInt(), 0x1234);
    EXPECT_DOUBLE_EQ(json.value("offset1").toDouble(), 0.0);

    // A negative value, so the sign has to survive both directions through a server that shares no
    // code with kt70ctl. It is read back by a separate process.
    const CtlRun::Result written = ctl.run(words({"write", "offset1=-2.5"}) + at());
    ASSERT_EQ(written.exitCode, 0) << shown(written);
    const CtlRun::Result back = ctl.run(words({"read", "--json", "offset1"}) + at());
    EXPECT_DOUBLE_EQ(QJsonDocument::fromJson(back.out.toUtf8()).object().value("offset1").toDouble(), -2.5)
        << shown(back);
}

TEST_F(PymodbusPeer, ScanFindsItsOneUnit)
{
    CtlRun ctl(ports.path());
    const CtlRun::Result r = ctl.run(words({"scan", "--stations", "1-3", "--json"}) + at());
    ASSERT_EQ(r.exitCode, 0) << shown(r);
    const QJsonArray found = QJsonDocument::fromJson(r.out.toUtf8()).array();
    // Stations 2 and 3 are scanned as well and must not be reported. The check also stops the test
    // before an empty array is indexed.
    ASSERT_EQ(found.size(), 1) << shown(r);
    EXPECT_EQ(found.at(0).toObject().value("station").toInt(), 1);
    EXPECT_EQ(found.at(0).toObject().value("id").toInt(), 0x1234);
}

} // namespace
