#pragma once

#include "serial/Sio.h"
#include "serial/SioBackend.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>
#include <vector>

class VirtualClock;

// A scripted serial library: ports that exist or refuse to open, calls that fail on demand,
// bytes that arrive at given virtual times, and a record of every call with its arguments.
class FakeSio : public SioBackend {
public:
    struct Call {
        QString name;
        QVector<int> args;
        QByteArray data; // bytes written, for sio_write
        qint64 at = 0;   // virtual time of the call
    };

    explicit FakeSio(VirtualClock& clock);
    ~FakeSio() override;

    // Set-up.
    void addPort(int port);
    void refuseOpen(int port, int status = SIO_OPENFAIL);
    // The next calls of name on port return status (sio_ioctl, sio_DTR ...); count < 0 for always.
    void failCall(const QString& name, int port, int status, int count = -1);
    // Bytes that reach the port's input queue at virtual time atMs.
    void deliver(int port, qint64 atMs, const QByteArray& bytes);
    // Called after every write with the bytes written, e.g. to schedule a reply.
    std::function<void(int port, const QByteArray& bytes)> onWrite;

    // Inspection.
    const std::vector<Call>& calls() const { return m_calls; }
    std::vector<Call> callsNamed(const QString& name) const;
    int countOf(const QString& name, int port = -1) const;
    void clearCalls() { m_calls.clear(); }
    bool isOpen(int port) const { return m_open.contains(port); }
    int baudRate(int port) const;
    int mode(int port) const;
    QByteArray written(int port) const;

    // SioBackend
    int open(int port) override;
    int close(int port) override;
    int ioctl(int port, int baudCode, int mode) override;
    int flowctrl(int port, int mode) override;
    int dtr(int port, int state) override;
    int rts(int port, int state) override;
    int getbaud(int port) override;
    int read(int port, char* buf, int len) override;
    int write(int port, const char* buf, int len) override;
    int getWriteTimeouts(int port, int& timeoutMs) override;
    int setWriteTimeouts(int port, int timeoutMs) override;

private:
    struct Arrival {
        qint64 at;
        QByteArray bytes;
    };
    struct PortState {
        int baudCode = 12;
        int mode = 3;
        int writeTimeout = 100;
        QByteArray written;
        std::vector<Arrival> pending;
    };
    struct Failure {
        QString name;
        int port;
        int status;
        int remaining;
    };

    void record(const QString& name, QVector<int> args, const QByteArray& data = {});
    int injected(const QString& name, int port);

    VirtualClock& m_clock;
    SioBackend* m_previous;
    std::vector<Call> m_calls;
    QSet<int> m_ports;
    QMap<int, int> m_refused;
    QSet<int> m_open;
    QMap<int, PortState> m_state;
    std::vector<Failure> m_failures;
};
