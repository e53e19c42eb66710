// The simulator's side of the pseudo-terminal: what it reads of the settings a program applies to the
// slave end, and how it sees that program come and go.
#include "sim/PseudoTerminal.h"
#include "sim/SlaveTermios.h"

#include <QFile>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

struct SettingsCase {
    const char* name;
    qint32 baud;
    QSerialPort::StopBits stop;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SettingsCase; a failing case then prints its name instead of raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

class SlaveSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SlaveSettings, ReadExactlyThroughTheMaster)
{
    const SettingsCase& c = GetParam();
    PseudoTerminal pty;
    QString error;
    ASSERT_TRUE(pty.open(&error)) << qPrintable(error);
    QSerialPort port(pty.slavePath());
    // Opened before the settings are made, so that setBaudRate and setStopBits act on the open
    // device and their results count.
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << qPrintable(port.errorString());
    ASSERT_TRUE(port.setBaudRate(c.baud) && port.setStopBits(c.stop));
    const std::optional<ToolLine> line = readSlaveLine(pty.masterFd());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->outputBaud, quint32(c.baud));
    // An input speed of 0 means "same as the output speed" in termios, so both forms are accepted.
    EXPECT_TRUE(line->inputBaud == 0 || line->inputBaud == quint32(c.baud)) << line->inputBaud;
    EXPECT_EQ(line->twoStopBits, c.stop == QSerialPort::TwoStop);
}

// 43000, 56000 and 14400 have no B constant in Linux termios, so they must pass as plain numbers
// and come back exact.
const SettingsCase kSettings[] = {
    {"Classic300", 300, QSerialPort::OneStop},        {"Classic9600", 9600, QSerialPort::OneStop},
    {"Classic19200Two", 19200, QSerialPort::TwoStop}, {"Classic115200", 115200, QSerialPort::OneStop},
    {"Custom43000", 43000, QSerialPort::OneStop},     {"Custom56000Two", 56000, QSerialPort::TwoStop},
    {"Custom14400", 14400, QSerialPort::OneStop},
};
// The case name becomes part of the test name: letters, digits and no duplicates.
INSTANTIATE_TEST_SUITE_P(Termios, SlaveSettings, ::testing::ValuesIn(kSettings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PseudoTerminalPeer, HungUpUntilOpenedAndAgainAfterClose)
{
    PseudoTerminal pty;
    QString error;
    ASSERT_TRUE(pty.open(&error)) << qPrintable(error);
    EXPECT_FALSE(pty.peerOpen()) << "nobody has opened it yet";
    QByteArray bytes;
    EXPECT_EQ(pty.read(bytes), PseudoTerminal::ReadStatus::HungUp);

    QSerialPort port(pty.slavePath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    EXPECT_TRUE(pty.peerOpen());
    EXPECT_EQ(pty.read(bytes), PseudoTerminal::ReadStatus::Nothing);
    port.write("\x01\x03", 2);
    // QSerialPort buffers writes and no event loop runs here; without this wait the master could
    // still find nothing.
    ASSERT_TRUE(port.waitForBytesWritten(1000));
    EXPECT_EQ(pty.read(bytes), PseudoTerminal::ReadStatus::Data);
    EXPECT_EQ(bytes, QByteArray("\x01\x03", 2));

    // No other descriptor holds the slave, so this close hangs up the master.
    port.close();
    EXPECT_FALSE(pty.peerOpen());
    EXPECT_EQ(pty.read(bytes), PseudoTerminal::ReadStatus::HungUp);
}

// Raw from the start: a program that opens the port without setting a mode of its own gets the bytes
// unchanged and no echo of them.
TEST(PseudoTerminalPeer, SlaveIsRawBeforeAnyProgramSetsIt)
{
    PseudoTerminal pty;
    QString error;
    ASSERT_TRUE(pty.open(&error));
    // A bare open, because QSerialPort would set a raw mode itself and hide the initial one.
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal.
    const int slave = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    // Bytes that a terminal in line mode may act on: it can turn CR into LF, take 03 as interrupt
    // and 11 and 13 as flow control. The length is given explicitly.
    const QByteArray binary("\x0d\x0a\x03\x11\x13\x7f\xff", 7);
    EXPECT_EQ(pty.write(binary), binary.size());
    QByteArray got;
    pollfd p{slave, POLLIN, 0};
    // The bytes may come in pieces; a second without any ends the loop, and the comparison below
    // then fails.
    while (got.size() < binary.size() && ::poll(&p, 1, 1000) > 0) {
        char buf[64];
        const ssize_t n = ::read(slave, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, qsizetype(n));
    }
    ::close(slave);
    EXPECT_EQ(got.toHex(' '), binary.toHex(' '));
    QByteArray echoed;
    // The slave is closed by now, so HungUp is as good as Nothing; only Data would mean an echo.
    EXPECT_NE(pty.read(echoed), PseudoTerminal::ReadStatus::Data)
        << "echoed: " << echoed.toHex(' ').constData();
}

} // namespace
