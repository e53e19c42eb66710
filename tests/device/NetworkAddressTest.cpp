// Gateway addresses as a --port or the window's network dialog gives them.
#include "device/NetworkAddress.h"

#include <gtest/gtest.h>

namespace {

using T = NetworkAddress::Transport;

struct AcceptCase {
    const char* name;
    const char* text;
    T transport;
    const char* host;
    quint16 port;
    const char* shown;
};

class AddressAccepted : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AddressAccepted, Parses)
{
    const AcceptCase& c = GetParam();
    QString error;
    const std::optional<NetworkAddress> a = NetworkAddress::parse(QString::fromLatin1(c.text), &error);
    ASSERT_TRUE(a) << qPrintable(error);
    EXPECT_EQ(a->transport, c.transport);
    EXPECT_EQ(a->host, QString::fromLatin1(c.host));
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(a->text(), QString::fromLatin1(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AddressAccepted,
    ::testing::Values(AcceptCase{"ModbusTcpWithPort", "tcp://127.0.0.1:1502", T::ModbusTcp, "127.0.0.1", 1502,
                                 "tcp://127.0.0.1:1502"},
                      AcceptCase{"ModbusTcpDefaultPort", "tcp://gateway.lab", T::ModbusTcp, "gateway.lab",
                                 502, "tcp://gateway.lab:502"},
                      AcceptCase{"TrailingSlash", "tcp://10.0.0.7:502/", T::ModbusTcp, "10.0.0.7", 502,
                                 "tcp://10.0.0.7:502"},
                      AcceptCase{"SchemeInCapitals", "TCP://10.0.0.7", T::ModbusTcp, "10.0.0.7", 502,
                                 "tcp://10.0.0.7:502"},
                      AcceptCase{"RtuOverTcp", "rtu+tcp://192.168.1.20:4001", T::RtuOverTcp, "192.168.1.20",
                                 4001, "rtu+tcp://192.168.1.20:4001"},
                      AcceptCase{"Ipv6", "tcp://[::1]:1502", T::ModbusTcp, "::1", 1502, "tcp://[::1]:1502"},
                      AcceptCase{"HighestPort", "rtu+tcp://localhost:65535", T::RtuOverTcp, "localhost",
                                 65535, "rtu+tcp://localhost:65535"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefuseCase {
    const char* name;
    const char* text;
    const char* says;
};

class AddressRefused : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(AddressRefused, SaysWhyAndNamesTheAcceptedForms)
{
    const RefuseCase& c = GetParam();
    QString error;
    EXPECT_FALSE(NetworkAddress::parse(QString::fromLatin1(c.text), &error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << qPrintable(error);
    EXPECT_TRUE(error.contains(QStringLiteral("tcp://HOST[:PORT]")) &&
                error.contains(QStringLiteral("rtu+tcp://HOST:PORT")))
        << qPrintable(error);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AddressRefused,
    ::testing::Values(RefuseCase{"PortZero", "tcp://127.0.0.1:0", "1 .. 65535"},
                      RefuseCase{"PortTooHigh", "tcp://127.0.0.1:65536", "1 .. 65535"},
                      RefuseCase{"PortNotANumber", "tcp://127.0.0.1:modbus", "1 .. 65535"},
                      RefuseCase{"PortEmpty", "tcp://127.0.0.1:", "1 .. 65535"},
                      RefuseCase{"Path", "tcp://127.0.0.1:502/unit/1", "no path"},
                      RefuseCase{"Query", "tcp://127.0.0.1:502?unit=1", "no path"},
                      RefuseCase{"Credentials", "tcp://admin:secret@127.0.0.1:502", "no user or password"},
                      RefuseCase{"NoHost", "tcp://:502", "no host"},
                      RefuseCase{"RtuWithoutPort", "rtu+tcp://10.0.0.7", "give one"},
                      RefuseCase{"OtherScheme", "udp://10.0.0.7:502", "not a network address"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkAddress, TellsNetworkNamesFromSerialOnes)
{
    EXPECT_TRUE(NetworkAddress::isNetwork(QStringLiteral("tcp://h")));
    EXPECT_TRUE(NetworkAddress::isNetwork(QStringLiteral("udp://h")));
    EXPECT_FALSE(NetworkAddress::isNetwork(QStringLiteral("/dev/ttyUSB0")));
    EXPECT_FALSE(NetworkAddress::isNetwork(QStringLiteral("COM3")));
}

} // namespace
