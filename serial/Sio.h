#pragma once

class SioBackend;

// The serial library: one set of functions over COM numbers (1 = COM1), every argument a 32-bit
// integer except the read/write buffers and the timeout that sio_GetWriteTimeouts fills.
// 0 (or a byte count) is success, negative values are SioStatus errors.

enum SioStatus : int {
    SIO_OK = 0,
    SIO_BADPORT = -1,    // no device behind this COM number
    SIO_NOTOPEN = -2,    // the port is not open
    SIO_BADPARM = -3,    // baud code, mode word or count out of range
    SIO_OPENFAIL = -4,   // the device exists but could not be opened
    SIO_PERMISSION = -5, // the user may not open the device
    SIO_BUSY = -6,       // another program holds the device
    SIO_IOERROR = -7,    // the device stopped answering (unplugged)
    SIO_TIMEOUT = -8,    // a write did not finish within the write timeout
};

// Mode word: parity OR data bits OR stop bits.
constexpr int P_NONE = 0x00;
constexpr int P_ODD = 0x08;
constexpr int P_EVEN = 0x18;
constexpr int P_MASK = 0x38;
constexpr int BIT_5 = 0x00;
constexpr int BIT_6 = 0x01;
constexpr int BIT_7 = 0x02;
constexpr int BIT_8 = 0x03;
constexpr int BIT_MASK = 0x03;
constexpr int STOP_1 = 0x00;
constexpr int STOP_2 = 0x04;
constexpr int STOP_MASK = 0x04;

// Flow-control word.
constexpr int FLOW_HW = 0x03; // CTS and RTS
constexpr int FLOW_SW = 0x0C; // XON/XOFF both ways

// Baud codes run from 0 (50 bit/s) to 19 (921600 bit/s); -1 when the rate has no code.
constexpr int kSioBaudCodes = 20;
int sioBaudRateForCode(int code);
int sioBaudCodeForRate(int rate);

// The backend that the functions below dispatch to; the tool installs the QSerialPort backend at start.
void sio_setBackend(SioBackend* backend);
SioBackend* sio_backend();

int sio_open(int port);
int sio_close(int port);
int sio_ioctl(int port, int baud, int mode);
int sio_flowctrl(int port, int mode);
int sio_DTR(int port, int mode);
int sio_RTS(int port, int mode);
int sio_getbaud(int port);
int sio_read(int port, char* buf, int len);
int sio_write(int port, const char* buf, int len);
int sio_GetWriteTimeouts(int port, int& timeoutMs);
int sio_SetWriteTimeouts(int port, int timeoutMs);
