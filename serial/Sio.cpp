/*
 * Forwards the sio_ functions to one process-wide backend and converts between bit rates and the
 * codes that sio_ioctl takes. Each call looks the backend up afresh, so one installed later serves
 * the next call. Open ports and their timeouts are the backend's state; only its pointer is kept
 * here.
 */
#include "serial/Sio.h"

#include "serial/SioBackend.h"

#include <array>

namespace {

// Not owned: nothing here deletes it, so whoever installs a backend must keep it alive until it is
// replaced or set to null.
SioBackend* g_backend = nullptr;

// The index is the baud code, so the order matters: 9600 sits at index 12 and 115200 at 16.
constexpr std::array<int, kSioBaudCodes> kRates = {50,    75,    110,    134,    150,    300,   600,
                                                   1200,  1800,  2400,   4800,   7200,   9600,  19200,
                                                   38400, 57600, 115200, 230400, 460800, 921600};

SioBackend* backend()
{
    return g_backend;
}

} // namespace

int sioBaudRateForCode(int code)
{
    return code >= 0 && code < kSioBaudCodes ? kRates[code] : 0;
}

// Only an exact rate has a code: 19200 gives 13, while 14400 is not in the table and gives -1.
int sioBaudCodeForRate(int rate)
{
    for (int code = 0; code < kSioBaudCodes; ++code) {
        if (kRates[code] == rate)
            return code;
    }
    return -1;
}

void sio_setBackend(SioBackend* b)
{
    g_backend = b;
}

SioBackend* sio_backend()
{
    return g_backend;
}

// Without a backend every port is absent, as on a machine without serial hardware.
#define SIO_DISPATCH(call) (backend() ? backend()->call : SIO_BADPORT)

int sio_open(int port)
{
    return SIO_DISPATCH(open(port));
}
int sio_close(int port)
{
    return SIO_DISPATCH(close(port));
}
int sio_ioctl(int port, int baud, int mode)
{
    return SIO_DISPATCH(ioctl(port, baud, mode));
}
int sio_flowctrl(int port, int mode)
{
    return SIO_DISPATCH(flowctrl(port, mode));
}
int sio_DTR(int port, int mode)
{
    return SIO_DISPATCH(dtr(port, mode));
}
int sio_RTS(int port, int mode)
{
    return SIO_DISPATCH(rts(port, mode));
}
int sio_getbaud(int port)
{
    return SIO_DISPATCH(getbaud(port));
}
int sio_read(int port, char* buf, int len)
{
    return SIO_DISPATCH(read(port, buf, len));
}
int sio_write(int port, const char* buf, int len)
{
    return SIO_DISPATCH(write(port, buf, len));
}
// Without a backend timeoutMs is left untouched, so a caller that ignores the status must
// initialise it first.
int sio_GetWriteTimeouts(int port, int& timeoutMs)
{
    return SIO_DISPATCH(getWriteTimeouts(port, timeoutMs));
}
int sio_SetWriteTimeouts(int port, int timeoutMs)
{
    return SIO_DISPATCH(setWriteTimeouts(port, timeoutMs));
}
