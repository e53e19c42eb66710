// The real kt70sim binary's reply timing on its pseudo-terminal, against the time a wire would take.
// Real time: these cases run alone (SERIAL), each a handful of short exchanges.
#include "tests/support/Frames.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimProcess.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A bare descriptor on the device, so that each byte's arrival is dated without a library in between.
class RawPort {
public:
    ~RawPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool open(const QString& device, speed_t speed)
    {
        m_fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        if (m_fd < 0 || ::tcgetattr(m_fd, &t) != 0)
            return false;
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, speed);
        return ::tcsetattr(m_fd, TCSANOW, &t) == 0;
    }

    struct Timing {
        qsizetype bytes = 0;
        double firstMs = -1; // from the write to the first byte
        double lastMs = -1;  // to the last expected byte
    };
    Timing exchange(const QByteArray& request, qsizetype expected)
    {
        Timing t;
        QElapsedTimer clock;
        clock.start();
        if (::write(m_fd, request.constData(), size_t(request.size())) != request.size())
            return t;
        char buf[256];
        while (t.bytes < expected && clock.elapsed() < 2000) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                continue;
            const double at = double(clock.nsecsElapsed()) / 1e6;
            if (t.bytes == 0)
                t.firstMs = at;
            t.bytes += n;
            t.lastMs = at;
        }
        return t;
    }

private:
    int m_fd = -1;
};

struct PacingCase {
    const char* name;
    QStringList simArgs;
    speed_t speed;
    // On a wire: the request's 8 bytes, the turnaround, the first and all 25 bytes of the reply to a
    // ten-register read (see WirePacingTest for the figures).
    double firstByteMs;
    double wireMs;
};

void PrintTo(const PacingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SimPacing : public ::testing::TestWithParam<PacingCase> {};

// Every reply's bytes arrive no earlier than a wire would bring them, and the best of a few within a few
// milliseconds of that (the loop's wake-up and the pseudo-terminal's hand-over).
TEST_P(SimPacing, TenRegisterReadTakesTheWiresTime)
{
    constexpr double kMarginMs = 3.0;
    constexpr int kRuns = 4;
    const PacingCase& c = GetParam();
    SimProcess sim;
    ASSERT_TRUE(sim.start(c.simArgs + QStringList{"--no-drift"})) << qPrintable(sim.errorString());
    RawPort port;
    ASSERT_TRUE(port.open(sim.devicePath(), c.speed));
    const QByteArray request = framed("01 03 00 00 00 0A");
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const RawPort::Timing t = port.exchange(request, 25);
        ASSERT_EQ(t.bytes, 25) << "run " << i;
        EXPECT_GE(t.firstMs, c.firstByteMs) << "run " << i;
        EXPECT_GE(t.lastMs, c.wireMs) << "run " << i;
        best = std::min(best, t.lastMs);
        usleep(20000); // the line idles between requests, as a master's would
    }
    EXPECT_LT(best, c.wireMs + kMarginMs) << "best " << best;
}

// 9600 8N1: 8.333 + 4.646 + 1.042 = 14.021 to the first byte, 39.021 to the last; 8E1 (11 bits):
// 9.167 + 5.010 + 1.146 = 15.323 and 42.823; 115200 8N1: 0.694 + 3.000 + 0.087 = 3.781 and 5.865;
// --delay-ms 20 at 9600 adds 20.
const PacingCase kPacing[] = {
    {"Rate9600", {}, B9600, 14.021, 39.021},
    {"Rate9600EvenParity", {"--parity", "even"}, B9600, 15.323, 42.823},
    {"Rate115200", {"--baud", "115200"}, B115200, 3.781, 5.865},
    {"Rate9600Delay20", {"--delay-ms", "20"}, B9600, 34.021, 59.021},
};
INSTANTIATE_TEST_SUITE_P(Wire, SimPacing, ::testing::ValuesIn(kPacing),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
