/*
 * Checks how command-line words become line settings and how positions stored in an INI file
 * become a COM number and a baud rate. A list of words goes through QCommandLineParser and then
 * LineOptions::parse, which gives either options or an error text naming the refused option.
 * Remembered values enter the same path as fallbacks, below whatever the command line gives. The
 * fixture for stored settings keeps its file in a temporary folder and counts how often the ports
 * are listed, so a test can also prove that no listing took place.
 */
#include "ctl/Interval.h"
#include "ctl/LineOptions.h"
#include "ctl/RememberedLine.h"

#include "device/RegisterMap.h"
#include "serial/Sio.h"
#include "tests/support/FakeSio.h"
#include "tests/support/VirtualClock.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QStringList words(const std::vector<const char*>& list)
{
    // QCommandLineParser takes the first entry as the program name and skips it, so without this
    // entry the first option of a test would be lost.
    QStringList out{QStringLiteral("kt70ctl")};
    for (const char* w : list)
        out << QString::fromUtf8(w);
    return out;
}

TEST(Interval, UnitsAndRefusals)
{
    struct Case {
        const char* text;
        std::optional<std::chrono::milliseconds> expected;
    };
    // A whole number must be followed directly by ms, s, min or h: "5min" is 5 x 60 000 = 300 000
    // ms. Spaces around the text are accepted, but not between number and unit. Zero is refused
    // like a negative value, and so is 99999999999ms, which is more than three years.
    const Case cases[] = {
        {"200ms", 200ms},      {"1s", 1000ms},
        {"5min", 300'000ms},   {"2h", 7'200'000ms},
        {" 1s ", 1000ms},      {"0s", std::nullopt},
        {"1", std::nullopt},   {"1.5s", std::nullopt},
        {"-1s", std::nullopt}, {"s", std::nullopt},
        {"1 s", std::nullopt}, {"5mins", std::nullopt},
        {"1m", std::nullopt},  {"99999999999ms", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseInterval(QString::fromUtf8(c.text)), c.expected) << c.text;
}

struct LineParse {
    // Empty when either stage refuses; error then holds the text of the stage that did.
    std::optional<LineOptions> options;
    QString error;
};

LineParse parseLine(const std::vector<const char*>& args, const RememberedLine& remembered = {})
{
    QCommandLineParser parser;
    parser.addOptions(LineOptions::options());
    LineParse r;
    // parse() reports a failure to the caller, whereas process() would print the error and end the
    // test program.
    if (!parser.parse(words(args))) {
        r.error = parser.errorText();
        return r;
    }
    r.options = LineOptions::parse(parser, remembered, &r.error);
    return r;
}

TEST(LineOptionsParse, DefaultsRememberedThenGiven)
{
    // With nothing given and nothing remembered the port stays empty, and the timeout stays unset
    // rather than taking a number.
    const LineParse none = parseLine({});
    ASSERT_TRUE(none.options);
    EXPECT_TRUE(none.options->settings.port.isEmpty());
    EXPECT_EQ(none.options->settings.baud, 9600);
    EXPECT_EQ(none.options->settings.parity, PortSettings::Parity::None);
    EXPECT_EQ(none.options->settings.stopBits, PortSettings::StopBits::One);
    EXPECT_EQ(none.options->settings.station, 1);
    EXPECT_FALSE(none.options->timeout);

    const RememberedLine remembered{4, 19200};
    // The remembered number 4 becomes the name COM4, but portGiven stays false because the port
    // did not come from the command line.
    const LineParse fromWindow = parseLine({}, remembered);
    ASSERT_TRUE(fromWindow.options);
    EXPECT_EQ(fromWindow.options->settings.port, QStringLiteral("COM4"));
    EXPECT_EQ(fromWindow.options->settings.baud, 19200);
    EXPECT_FALSE(fromWindow.options->portGiven);

    // Given values replace both remembered ones. The port name is also put in upper case, and
    // address 0 is a valid station.
    const LineParse given = parseLine({"--port", "com7", "--baud", "115200", "--parity", "even", "--stop",
                                       "2", "--address", "0", "--timeout", "50ms"},
                                      remembered);
    ASSERT_TRUE(given.options) << qPrintable(given.error);
    EXPECT_EQ(given.options->settings.port, QStringLiteral("COM7"));
    EXPECT_EQ(given.options->settings.baud, 115200);
    EXPECT_EQ(given.options->settings.parity, PortSettings::Parity::Even);
    EXPECT_EQ(given.options->settings.stopBits, PortSettings::StopBits::Two);
    EXPECT_EQ(given.options->settings.station, 0);
    EXPECT_EQ(given.options->timeout, 50ms);
    EXPECT_TRUE(given.options->portGiven);
}

TEST(LineOptionsParse, BadValuesNameTheOption)
{
    // Several cases sit just outside a range: COM0, baud 0, and address 248, one above the highest
    // Modbus station, 247. The error must name the option, so a user can tell which of several
    // values was refused.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"--port", "ttyUSB0"}, "--port"},   {{"--port", "COM0"}, "--port"},
        {{"--baud", "fast"}, "--baud"},      {{"--baud", "0"}, "--baud"},
        {{"--parity", "mark"}, "--parity"},  {{"--stop", "1.5"}, "--stop"},
        {{"--address", "248"}, "--address"}, {{"--address", "-1"}, "--address"},
        {{"--timeout", "0"}, "--timeout"},   {{"--timeout", "soon"}, "--timeout"},
    };
    for (const auto& [args, option] : cases) {
        const LineParse r = parseLine(args);
        EXPECT_FALSE(r.options) << option;
        EXPECT_TRUE(r.error.contains(QLatin1String(option))) << qPrintable(r.error);
    }
    // A full device path is kept as written, although the bare name ttyUSB0 is refused above. A
    // timeout without a unit counts as milliseconds, unlike in parseInterval, which refuses a bare
    // "1".
    const LineParse path = parseLine({"--port", "/dev/ttyUSB0", "--timeout", "250"});
    ASSERT_TRUE(path.options);
    EXPECT_EQ(path.options->settings.port, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(path.options->timeout, 250ms);
}

// A rate off both lists is most likely a typo (96000 for 9600); it is taken only when asked for.
TEST(LineOptionsParse, BaudTakesTheListedRatesAndOthersOnlyWhenSpelledOut)
{
    struct Case {
        std::vector<const char*> args;
        // Empty when the rate must be refused.
        std::optional<int> baud;
        const char* error; // part of the refusal
    };
    // --any-baud lifts only the check against the lists, and may stand before or after --baud. The
    // value must still be a number within bounds: 250000 passes with it, while 5000000 is refused
    // with the same text as "fast".
    const Case cases[] = {
        {{"--baud", "300"}, 300, ""},       // the PC list's slowest, not a module rate
        {{"--baud", "43000"}, 43000, ""},   // in both lists
        {{"--baud", "115200"}, 115200, ""}, // the fastest of both
        {{"--baud", "96000"}, std::nullopt, "--any-baud"},
        {{"--baud", "250000"}, std::nullopt, "not 250000"},
        {{"--baud", "110"}, std::nullopt, "300, 600, 1200"},
        {{"--baud", "250000", "--any-baud"}, 250000, ""},
        {{"--any-baud", "--baud", "110"}, 110, ""},
        {{"--any-baud", "--baud", "fast"}, std::nullopt, "--baud takes a rate in bit/s"},
        {{"--any-baud", "--baud", "5000000"}, std::nullopt, "--baud takes a rate in bit/s"},
    };
    for (const Case& c : cases) {
        const LineParse r = parseLine(c.args);
        // mid(1) drops the program name that words() puts in front, leaving only the options in
        // the failure message.
        const std::string name = QStringList(words(c.args).mid(1)).join(QLatin1Char(' ')).toStdString();
        if (!c.baud) {
            EXPECT_FALSE(r.options) << name;
            EXPECT_TRUE(r.error.contains(QLatin1String(c.error))) << name << ": " << qPrintable(r.error);
            // A refused case has neither options nor an expected rate, so the dereferences below
            // must not be reached.
            continue;
        }
        ASSERT_TRUE(r.options) << name << ": " << qPrintable(r.error);
        EXPECT_EQ(r.options->settings.baud, *c.baud) << name;
    }
    // The listed rates merge two lists, so a rate found in both, such as 43000, must still appear
    // once, and the result must be in rising order.
    const QList<int> listed = LineOptions::listedRates();
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    for (int rate : kPcBaudRates)
        EXPECT_EQ(listed.count(rate), 1) << rate;
}

TEST(LineOptionsParse, GatewayAddressTakesNoSerialSettings)
{
    // The window's remembered rate does not leak into a gateway's line.
    const LineParse gateway =
        parseLine({"--port", "tcp://127.0.0.1", "--address", "7"}, RememberedLine{4, 19200});
    // The missing port is filled in as 502 and the address still sets the station, while baud
    // becomes 0 instead of the remembered 19200.
    ASSERT_TRUE(gateway.options) << qPrintable(gateway.error);
    EXPECT_EQ(gateway.options->settings.port, QStringLiteral("tcp://127.0.0.1:502"));
    EXPECT_EQ(gateway.options->settings.baud, 0);
    EXPECT_EQ(gateway.options->settings.station, 7);
    ASSERT_TRUE(gateway.options->network);
    EXPECT_EQ(gateway.options->network->transport, NetworkAddress::Transport::ModbusTcp);
    EXPECT_EQ(gateway.options->settings.text(), QStringLiteral("Modbus TCP"));
    EXPECT_EQ(gateway.options->settings.framing(), QStringLiteral("Modbus TCP"));

    // The value 2 would be valid for --stop on a serial line, so its refusal here comes from the
    // option itself and not from its value.
    for (const char* option : {"--baud", "--parity", "--stop"}) {
        const LineParse r = parseLine({"--port", "rtu+tcp://127.0.0.1:4001", option, "2"});
        EXPECT_FALSE(r.options) << option;
        EXPECT_TRUE(r.error.contains(QLatin1String(option) + QStringLiteral(" does not apply")))
            << qPrintable(r.error);
    }
    // A host and port without a scheme is not taken as a gateway; the refusal has to show the form
    // that is.
    const LineParse serial = parseLine({"--port", "gateway:502"});
    EXPECT_FALSE(serial.options);
    EXPECT_TRUE(serial.error.contains(QStringLiteral("tcp://HOST[:PORT]"))) << qPrintable(serial.error);
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder and a
// count of zero.
class RememberedLineTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> store()
    {
        return std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("kt70tool.conf")),
                                           QSettings::IniFormat);
    }
    // The order matters, because the stored baud setting is an index into this list: 6 means
    // 19200, and 12 is one past the end.
    const QList<int> m_bauds{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200};
    int m_listed = 0;
    std::function<QList<int>()> ports()
    {
        // The lister is handed over as a function so that the reader can leave it uncalled; each
        // call adds to m_listed. It captures this and must not outlive the fixture.
        return [this] {
            ++m_listed;
            return QList<int>{2, 3, 9};
        };
    }
};

TEST_F(RememberedLineTest, PositionsResolveThroughTheWindowsLists)
{
    // Both settings are zero-based positions: 1 in {2, 3, 9} is COM3, and 6 in m_bauds is 19200.
    auto s = store();
    s->setValue(QStringLiteral("Config/ComPort"), 1);
    s->setValue(QStringLiteral("Config/Baudrate"), 6);
    const RememberedLine line = RememberedLine::read(*s, m_bauds, ports());
    EXPECT_EQ(line.com, 3);
    EXPECT_EQ(line.baud, 19200);
}

TEST_F(RememberedLineTest, ComNumberWinsWithoutListingPorts)
{
    // Position 0 would give COM2, but the stored number 12 wins. It is taken even though the
    // lister does not offer COM12, and the ports are never listed.
    auto s = store();
    s->setValue(QStringLiteral("Config/ComPort"), 0);
    s->setValue(QStringLiteral("Config/ComNumber"), 12);
    const RememberedLine line = RememberedLine::read(*s, m_bauds, ports());
    EXPECT_EQ(line.com, 12);
    EXPECT_EQ(m_listed, 0);
    EXPECT_FALSE(line.baud);
}

TEST_F(RememberedLineTest, OutOfRangeOrMissingGivesNothing)
{
    auto s = store();
    // With no stored position there is nothing to resolve, so the ports are not listed either.
    EXPECT_FALSE(RememberedLine::read(*s, m_bauds, ports()).com);
    EXPECT_EQ(m_listed, 0);
    // Both positions are one past the end of their lists, three ports and twelve rates. Each gives
    // an empty value instead of the last entry.
    s->setValue(QStringLiteral("Config/ComPort"), 3);
    s->setValue(QStringLiteral("Config/Baudrate"), 12);
    const RememberedLine line = RememberedLine::read(*s, m_bauds, ports());
    EXPECT_FALSE(line.com);
    EXPECT_FALSE(line.baud);
}

// The window stored the position of COM3 among the ports it offered; COM3 is now held by another
// program (the window itself, often). The position must still name COM3, which then fails as busy,
// never COM9 behind it.
TEST_F(RememberedLineTest, ABusyPortKeepsItsPlaceAmongTheOfferedPorts)
{
    VirtualClock clock;
    FakeSio sio(clock);
    for (int n : {2, 3, 4, 5, 9})
        sio.addPort(n);
    // Of the three refusals only SIO_BUSY keeps a port in the list; the other two drop COM4 and
    // COM5.
    sio.refuseOpen(3, SIO_BUSY);
    sio.refuseOpen(4, SIO_PERMISSION); // never offered: the window could not open it either
    sio.refuseOpen(5, SIO_OPENFAIL);
    const QList<int> offered = RememberedLine::offeredPorts(sio, 12);
    EXPECT_EQ(offered, (QList<int>{2, 3, 9}));
    // Finding out which ports can be offered must not leave one open, or the later real open would
    // find it taken.
    for (int n = 1; n <= 12; ++n)
        EXPECT_FALSE(sio.isOpen(n)) << "COM" << n << " left open";

    auto s = store();
    s->setValue(QStringLiteral("Config/ComPort"), 1);
    // Position 1 in {2, 3, 9} is COM3. Had the busy port been left out, the list would be {2, 9}
    // and the same position would name COM9.
    const RememberedLine line = RememberedLine::read(*s, m_bauds, [&] { return offered; });
    EXPECT_EQ(line.com, 3);
}

} // namespace
