// termios2 lives in the kernel's header, which clashes with <termios.h>: nothing here may include the C
// library's termios.
#include "device/PosixTermios.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool setRawLine(int fd, const PortSettings& settings)
{
    if (settings.baud <= 0)
        return false;
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    // With INPCK alone, and neither IGNPAR nor PARMRK, a byte that fails the parity check is read
    // as a zero byte.
    t.c_iflag = settings.parity == PortSettings::Parity::None ? 0 : INPCK;
    t.c_oflag = 0;
    t.c_lflag = 0;
    // BOTHER makes the kernel take the rate from c_ispeed and c_ospeed as plain numbers; the
    // shifted copy does the same for the input side. CLOCAL ignores the modem lines.
    t.c_cflag = CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    if (settings.parity != PortSettings::Parity::None)
        t.c_cflag |= PARENB;
    if (settings.parity == PortSettings::Parity::Odd)
        t.c_cflag |= PARODD;
    if (settings.stopBits == PortSettings::StopBits::Two)
        t.c_cflag |= CSTOPB;
    t.c_ispeed = speed_t(settings.baud);
    t.c_ospeed = speed_t(settings.baud);
    // With VMIN and VTIME both zero, a read returns at once, even with no bytes.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

void flushInput(int fd)
{
    ::ioctl(fd, TCFLSH, TCIFLUSH);
}
