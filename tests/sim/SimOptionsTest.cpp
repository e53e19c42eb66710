/*
 * Checks how command lines become simulator settings, without starting a simulator. Each test
 * hands a list of arguments to the parser and looks at the returned status first, because the
 * options mean something only after Run and the message carries the text for errors, help and
 * version. Tables of accepted and refused arguments sit on both sides of the range limits, and the
 * later tests cover listen addresses, both as bare text and as options that exclude a serial port.
 */
#include "sim/SimOptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using Status = SimOptionsResult::Status;

// Puts the program name in front, as in a real argument vector, so the first test argument is not
// taken for it.
SimOptionsResult parse(std::initializer_list<const char*> args)
{
    QStringList list{QStringLiteral("kt70sim")};
    for (const char* a : args)
        list << QString::fromUtf8(a);
    return parseSimOptions(list);
}

TEST(SimOptionsDefaults, ModuleAsDocumented)
{
    // An empty command line must be enough to run, so every later case can give only the options
    // it is about.
    const SimOptionsResult r = parse({});
    ASSERT_EQ(r.status, Status::Run) << qPrintable(r.message);
    // The reference stays valid because r lives to the end of the test.
    const SimOptions& o = r.options;
    EXPECT_EQ(o.com, 0);
    EXPECT_TRUE(o.link.isEmpty());
    EXPECT_EQ(o.module.station, 1);
    EXPECT_EQ(o.module.line.text(), QStringLiteral("9600 8N1"));
    EXPECT_DOUBLE_EQ(o.module.channelCelsius[0], 25.3);
    EXPECT_FALSE(o.module.sensorFault[0] || o.module.sensorFault[1]);
    EXPECT_TRUE(o.module.drift);
    EXPECT_EQ(o.replyDelay, 0ms) << "the turnaround alone";
    EXPECT_TRUE(o.stations.isEmpty());
    EXPECT_DOUBLE_EQ(o.module.nominalR25, 10000.0);
    EXPECT_DOUBLE_EQ(o.module.sensors[1].b, 3950.0);
    EXPECT_FALSE(o.muted);
    EXPECT_TRUE(o.controlFifo.isEmpty());
    EXPECT_FALSE(o.flood);
    EXPECT_TRUE(o.logFile.isEmpty());
}

// One row of the table: the arguments and a predicate over the parsed options. The braced argument
// list does not own its strings' array; that array lives as long as the row it was initialised in,
// so rows are passed by reference and not copied out of the table.
struct AcceptedCase {
    const char* name;
    std::initializer_list<const char*> args;
    std::function<bool(const SimOptions&)> holds;
};

TEST(SimOptionsAccepted, EachOptionReachesItsField)
{
    using P = LineSettings::Parity;
    using S = LineSettings::StopBits;
    // Numbers sit at the edge where there is one: 247 is the highest address taken and 65535 the
    // highest ID, while 248 and 65536 are in the refused table. A rate outside the module's own
    // list, such as 300, is still accepted.
    const AcceptedCase cases[] = {
        {"com", {"--com", "7"}, [](const SimOptions& o) { return o.com == 7; }},
        {"link", {"--link", "/tmp/x/port"}, [](const SimOptions& o) { return o.link == "/tmp/x/port"; }},
        {"address", {"--address", "247"}, [](const SimOptions& o) { return o.module.station == 247; }},
        {"baud listed", {"--baud", "19200"}, [](const SimOptions& o) { return o.module.line.baud == 19200; }},
        {"baud unlisted", {"--baud", "300"}, [](const SimOptions& o) { return o.module.line.baud == 300; }},
        {"parity", {"--parity", "even"}, [](const SimOptions& o) { return o.module.line.parity == P::Even; }},
        {"stop 2", {"--stop", "2"}, [](const SimOptions& o) { return o.module.line.stopBits == S::Two; }},
        {"stop 1.5",
         {"--stop", "1.5"},
         [](const SimOptions& o) { return o.module.line.stopBits == S::OneAndHalf; }},
        {"fault 2",
         {"--fault", "2"},
         [](const SimOptions& o) { return !o.module.sensorFault[0] && o.module.sensorFault[1]; }},
        {"fault both",
         {"--fault", "1", "--fault", "2"},
         [](const SimOptions& o) { return o.module.sensorFault[0] && o.module.sensorFault[1]; }},
        {"delay", {"--delay-ms", "250"}, [](const SimOptions& o) { return o.replyDelay == 250ms; }},
        {"log", {"--log", "/tmp/sim.log"}, [](const SimOptions& o) { return o.logFile == "/tmp/sim.log"; }},
        {"ch1",
         {"--ch1", "-12.34"},
         [](const SimOptions& o) { return o.module.channelCelsius[0] == -12.34; }},
        {"ch2", {"--ch2", "85"}, [](const SimOptions& o) { return o.module.channelCelsius[1] == 85.0; }},
        {"no drift", {"--no-drift"}, [](const SimOptions& o) { return !o.module.drift; }},
        {"id hex", {"--id", "0xBEEF"}, [](const SimOptions& o) { return o.module.hardwareId == 0xBEEF; }},
        {"id decimal", {"--id", "65535"}, [](const SimOptions& o) { return o.module.hardwareId == 65535; }},
        {"flood", {"--flood"}, [](const SimOptions& o) { return o.flood && o.floodFor == 0ms; }},
        {"stations",
         {"--stations", "5-7,2", "--address", "6", "--address", "9"},
         [](const SimOptions& o) {
             // The range 5-7 and the 2 are merged with both single addresses: the second 6 is
             // dropped, 9 is added, and the result is in ascending order. The module's own station
             // becomes the lowest, 2, although 5 was written first.
             return o.stations == QList<quint16>{2, 5, 6, 7, 9} && o.module.station == 2;
         }},
        {"one address is no list",
         {"--address", "17"},
         [](const SimOptions& o) { return o.stations.isEmpty() && o.module.station == 17; }},
        {"sensor",
         {"--sensor", "2:10500:3900.5"},
         [](const SimOptions& o) {
             // Only channel 2 is named, so channel 1 must keep its default of 10000.
             return o.module.sensors[1].r25 == 10500 && o.module.sensors[1].b == 3900.5 &&
                    o.module.sensors[0].r25 == 10000;
         }},
        {"nominal r25",
         {"--nominal-r25", "9800"},
         [](const SimOptions& o) { return o.module.nominalR25 == 9800; }},
        {"noise and seed",
         {"--noise", "0.05", "--seed", "42"},
         [](const SimOptions& o) {
             // The option takes no channel number, so one value has to reach both channels.
             return o.module.noise[0] == 0.05 && o.module.noise[1] == 0.05 && o.module.seed == 42;
         }},
        {"mute", {"--mute"}, [](const SimOptions& o) { return o.muted; }},
        {"control", {"--control", "/tmp/f"}, [](const SimOptions& o) { return o.controlFifo == "/tmp/f"; }},
        {"flood seconds",
         {"--flood-seconds", "1.5"},
         [](const SimOptions& o) { return o.flood && o.floodFor == 1500ms; }},
    };
    // Each row is parsed afresh, so no option can leak into the next case.
    for (const AcceptedCase& c : cases) {
        const SimOptionsResult r = parse(c.args);
        // A refused row ends the test here, since its options would not be worth checking.
        ASSERT_EQ(r.status, Status::Run) << c.name << ": " << qPrintable(r.message);
        EXPECT_TRUE(c.holds(r.options)) << c.name;
    }
}

TEST(SimOptionsRefused, BadValuesNameTheOption)
{
    // Each row pairs arguments with the text the error must contain. Where two options conflict,
    // as with --com 3 and --link, the message has to name --link. Repeated options are checked one
    // by one: a good first --address does not excuse a second one of 0.
    const struct {
        std::initializer_list<const char*> args;
        const char* mentions;
    } cases[] = {
        {{"--com", "0"}, "--com"},
        {{"--com", "101"}, "--com"},
        {{"--com", "3", "--link", "/tmp/x"}, "--link"},
        {{"--address", "0"}, "--address"},
        {{"--address", "248"}, "--address"},
        {{"--baud", "fast"}, "--baud"},
        {{"--baud", "0"}, "--baud"},
        {{"--parity", "mark"}, "--parity"},
        {{"--stop", "3"}, "--stop"},
        {{"--fault", "3"}, "--fault"},
        {{"--delay-ms", "-1"}, "--delay-ms"},
        {{"--ch1", "warm"}, "--ch1"},
        {{"--ch2", "400"}, "--ch2"},
        {{"--id", "65536"}, "--id"},
        {{"--flood-seconds", "0"}, "--flood-seconds"},
        {{"--stations", "3-1"}, "--stations"},
        {{"--stations", "1,248"}, "--stations"},
        {{"--stations", "1-2-3"}, "--stations"},
        {{"--address", "1", "--address", "0"}, "--address"},
        {{"--sensor", "3:10000:3950"}, "--sensor"},
        {{"--sensor", "1:10000"}, "--sensor"},
        {{"--sensor", "1:0:3950"}, "--sensor"},
        {{"--nominal-r25", "0"}, "--nominal-r25"},
        {{"--noise", "-1"}, "--noise"},
        {{"--bogus"}, "bogus"},
        {{"extra"}, "extra"},
    };
    for (const auto& c : cases) {
        const SimOptionsResult r = parse(c.args);
        EXPECT_EQ(r.status, Status::Error) << c.mentions;
        // Checking the text as well as the status makes sure the row was refused for its own
        // option and not for some other reason.
        EXPECT_TRUE(r.message.contains(QLatin1String(c.mentions))) << qPrintable(r.message);
    }
}

TEST(SimOptionsHelp, ExplainsOptionsAndTheParityLimit)
{
    // Help is a status of its own, so the caller can tell it from an error although both carry a
    // message.
    const SimOptionsResult r = parse({"--help"});
    ASSERT_EQ(r.status, Status::Help);
    for (const char* word : {"--com", "--link", "--address", "--baud", "--parity", "--stop", "--fault",
                             "--delay-ms", "--log", "--flood", "--flood-seconds", "--no-drift", "--ch1",
                             "parity flag", "takes effect at once after its reply"})
        EXPECT_TRUE(r.message.contains(QLatin1String(word))) << word;
    for (const char* word :
         {"--stations", "--sensor", "--nominal-r25", "--noise", "--seed", "--control", "--mute", "--version",
          "bath CH DEG", "mute-after-writes N", "stuck REG", "station A COMMAND"})
        EXPECT_TRUE(r.message.contains(QLatin1String(word))) << word;
    // Any line of the help longer than 80 characters fails and is printed, so new options have to
    // be wrapped by hand.
    for (const QString& line : r.message.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 80) << qPrintable(line);
}

TEST(SimOptionsHelp, VersionIsTheProjects)
{
    const SimOptionsResult r = parse({"--version"});
    ASSERT_EQ(r.status, Status::Version);
    // The macro must be a string literal, because it is joined to the program name at compile
    // time. Trimming allows for a line break at the end of the message.
    EXPECT_EQ(r.message.trimmed(), QStringLiteral("kt70sim " KT70_VERSION));
}

} // namespace

namespace {

TEST(SimOptionsListen, LoopbackUnlessAHostIsGiven)
{
    const struct {
        const char* text;
        const char* host;
        int port; // -1: refused
    } cases[] = {
        {"1502", "127.0.0.1", 1502},
        {"0", "127.0.0.1", 0},
        {":502", "127.0.0.1", 502},
        {"localhost:7", "127.0.0.1", 7},
        {"0.0.0.0:502", "0.0.0.0", 502},
        {"10.1.2.3:65535", "10.1.2.3", 65535},
        {"65536", "", -1},
        {"gateway:502", "", -1},
        {"10.1.2:502", "", -1},
        {"10.1.2.300:502", "", -1},
        {"", "", -1},
        {"502x", "", -1},
    };
    for (const auto& c : cases) {
        const std::optional<ListenAddress> a = parseListenAddress(QString::fromLatin1(c.text));
        ASSERT_EQ(a.has_value(), c.port >= 0) << c.text;
        // Refused rows pass the check above with no value, so the address may be read only inside
        // this branch.
        if (a) {
            EXPECT_EQ(a->host, QString::fromLatin1(c.host)) << c.text;
            EXPECT_EQ(a->port, c.port) << c.text;
        }
    }
}

TEST(SimOptionsListen, TakesThePlaceOfThePort)
{
    // Both listeners may be open at once, and together with a list of stations.
    const SimOptionsResult both =
        parse({"--tcp-listen", "0", "--rtu-tcp-listen", "4001", "--stations", "1-4"});
    ASSERT_EQ(both.status, Status::Run) << qPrintable(both.message);
    EXPECT_TRUE(both.options.network());
    EXPECT_EQ(both.options.rtuTcpListen->port, 4001);
    EXPECT_FALSE(parse({}).options.network());
    for (const char* other : {"--com", "--link"}) {
        // The comparison goes through std::string to compare the characters; two char pointers
        // would compare addresses. It picks a value that is valid for each option, so the conflict
        // is the only thing left to refuse.
        const SimOptionsResult r =
            parse({"--tcp-listen", "0", other, other == std::string("--com") ? "3" : "/tmp/x"});
        EXPECT_EQ(r.status, Status::Error) << other;
        EXPECT_TRUE(r.message.contains(QStringLiteral("take the place of the port")))
            << qPrintable(r.message);
    }
    // The host is refused here for the same reason as in the address table, and the message must
    // say which of the two listen options held it.
    const SimOptionsResult bad = parse({"--rtu-tcp-listen", "gateway:1"});
    EXPECT_EQ(bad.status, Status::Error);
    EXPECT_TRUE(bad.message.contains(QStringLiteral("--rtu-tcp-listen"))) << qPrintable(bad.message);
}

} // namespace
