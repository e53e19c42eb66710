#pragma once

// The driver behind the sio_ functions: the tool uses the QSerialPort backend, tests a scripted fake.
// Results follow the sio_ conventions (SioStatus), counts are bytes.
class SioBackend {
public:
    virtual ~SioBackend() = default;

    virtual int open(int port) = 0;
    virtual int close(int port) = 0;
    virtual int ioctl(int port, int baudCode, int mode) = 0;
    virtual int flowctrl(int port, int mode) = 0;
    virtual int dtr(int port, int state) = 0;
    virtual int rts(int port, int state) = 0;
    virtual int getbaud(int port) = 0;
    virtual int read(int port, char* buf, int len) = 0;
    virtual int write(int port, const char* buf, int len) = 0;
    virtual int getWriteTimeouts(int port, int& timeoutMs) = 0;
    virtual int setWriteTimeouts(int port, int timeoutMs) = 0;
};
