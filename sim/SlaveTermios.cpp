// termios2 lives in the kernel's header, which clashes with <termios.h>; nothing else may be included here
// that pulls the C library's termios in.
#include "sim/SlaveTermios.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace {

struct RateCode {
    unsigned code;
    quint32 rate;
};

constexpr RateCode kRateCodes[] = {
    {B0, 0},
    {B50, 50},
    {B75, 75},
    {B110, 110},
    {B134, 134},
    {B150, 150},
    {B200, 200},
    {B300, 300},
    {B600, 600},
    {B1200, 1200},
    {B1800, 1800},
    {B2400, 2400},
    {B4800, 4800},
    {B9600, 9600},
    {B19200, 19200},
    {B38400, 38400},
    {B57600, 57600},
    {B115200, 115200},
    {B230400, 230400},
    {B460800, 460800},
    {B500000, 500000},
    {B576000, 576000},
    {B921600, 921600},
    {B1000000, 1000000},
    {B1152000, 1152000},
    {B1500000, 1500000},
    {B2000000, 2000000},
    {B2500000, 2500000},
    {B3000000, 3000000},
    {B3500000, 3500000},
    {B4000000, 4000000},
};

// The kernel keeps c_ispeed and c_ospeed in step with the rate codes, but a code other than BOTHER is
// decoded here as well in case a driver left the numbers stale.
quint32 rateOf(unsigned code, speed_t number)
{
    if (code == BOTHER)
        return quint32(number);
    for (const RateCode& r : kRateCodes) {
        if (r.code == code)
            return r.rate;
    }
    return quint32(number);
}

} // namespace

std::optional<ToolLine> readSlaveLine(int masterFd)
{
    struct termios2 t {};
    if (::ioctl(masterFd, TCGETS2, &t) != 0)
        return std::nullopt;
    ToolLine line;
    line.outputBaud = rateOf(t.c_cflag & CBAUD, t.c_ospeed);
    const unsigned inputCode = (t.c_cflag >> IBSHIFT) & CBAUD;
    line.inputBaud = inputCode == B0 ? 0 : rateOf(inputCode, t.c_ispeed);
    line.twoStopBits = (t.c_cflag & CSTOPB) != 0;
    return line;
}

bool makeSlaveRaw(int masterFd)
{
    struct termios2 t {};
    if (::ioctl(masterFd, TCGETS2, &t) != 0)
        return false;
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    t.c_cflag = (t.c_cflag & (CBAUD | (CBAUD << IBSHIFT))) | CS8 | CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return ::ioctl(masterFd, TCSETS2, &t) == 0;
}
