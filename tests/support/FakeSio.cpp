/*
 * Stands in for the serial library so that tests need no real ports. While the object lives it is
 * the installed backend; a call is logged first, may then be turned down because the port is not
 * open or a failure was set up for it, and only after that touches the port's state. Incoming
 * bytes wait in a list per port with their arrival times, which read() compares with the virtual
 * clock. Written bytes are kept and handed to onWrite, which can schedule a reply.
 */
#include "tests/support/FakeSio.h"

#include "tests/support/VirtualClock.h"

#include <algorithm>

// The backend in place is remembered before this one replaces it, and the destructor puts it back.
// Nested fakes must therefore be destroyed in reverse order of creation.
FakeSio::FakeSio(VirtualClock& clock) : m_clock(clock), m_previous(sio_backend())
{
    sio_setBackend(this);
}

FakeSio::~FakeSio()
{
    sio_setBackend(m_previous);
}

void FakeSio::addPort(int port)
{
    m_ports.insert(port);
    // Adding a port also lifts an earlier refusal, so refuseOpen() has to come after addPort() to
    // take effect.
    m_refused.remove(port);
}

void FakeSio::refuseOpen(int port, int status)
{
    m_refused.insert(port, status);
}

void FakeSio::failCall(const QString& name, int port, int status, int count)
{
    m_failures.push_back({name, port, status, count});
}

void FakeSio::deliver(int port, qint64 atMs, const QByteArray& bytes)
{
    // Arrivals are kept in the order of these calls, not sorted by time. The port need not be open
    // or added yet.
    m_state[port].pending.push_back({atMs, bytes});
}

std::vector<FakeSio::Call> FakeSio::callsNamed(const QString& name) const
{
    std::vector<Call> out;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(out),
                 [&](const Call& c) { return c.name == name; });
    return out;
}

int FakeSio::countOf(const QString& name, int port) const
{
    return int(std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& c) {
        // The first argument of a recorded call is its port; a negative port counts the calls on
        // all ports.
        return c.name == name && (port < 0 || (!c.args.isEmpty() && c.args[0] == port));
    }));
}

int FakeSio::baudRate(int port) const
{
    // value() gives the PortState defaults for a port that has no state yet, without creating an
    // entry.
    return sioBaudRateForCode(m_state.value(port).baudCode);
}

int FakeSio::mode(int port) const
{
    return m_state.value(port).mode;
}

QByteArray FakeSio::written(int port) const
{
    return m_state.value(port).written;
}

void FakeSio::record(const QString& name, QVector<int> args, const QByteArray& data)
{
    m_calls.push_back({name, std::move(args), data, m_clock.now()});
}

int FakeSio::injected(const QString& name, int port)
{
    for (Failure& f : m_failures) {
        // The first entry that is not used up wins, and used-up ones are skipped, so failures
        // queue. With A set twice and then B once for the same call and port, the results are A,
        // A, B and then SIO_OK.
        if (f.name == name && f.port == port && f.remaining != 0) {
            if (f.remaining > 0)
                --f.remaining;
            return f.status;
        }
    }
    return SIO_OK;
}

int FakeSio::open(int port)
{
    record("sio_open", {port});
    // A refusal is looked up before the port's existence, so a port can refuse without having been
    // added. Injected failures come last and are not used up by an attempt that ends earlier.
    if (m_refused.contains(port))
        return m_refused.value(port);
    if (!m_ports.contains(port))
        return SIO_BADPORT;
    if (m_open.contains(port))
        return SIO_BUSY;
    if (const int s = injected("sio_open", port))
        return s;
    m_open.insert(port);
    return SIO_OK;
}

int FakeSio::close(int port)
{
    record("sio_close", {port});
    // Settings, write timeout and written bytes survive the close, so a test can still inspect
    // them afterwards.
    if (!m_open.remove(port))
        return SIO_NOTOPEN;
    // The driver's input queue goes with the handle; bytes still on their way stay scheduled.
    auto& pending = m_state[port].pending;
    const qint64 now = m_clock.now();
    pending.erase(
        std::remove_if(pending.begin(), pending.end(), [&](const Arrival& a) { return a.at <= now; }),
        pending.end());
    return SIO_OK;
}

int FakeSio::ioctl(int port, int baudCode, int mode)
{
    record("sio_ioctl", {port, baudCode, mode});
    if (!m_open.contains(port))
        return SIO_NOTOPEN;
    if (const int s = injected("sio_ioctl", port))
        return s;
    // An unknown baud code is turned down before anything is stored, which leaves the earlier
    // settings in force.
    if (sioBaudRateForCode(baudCode) == 0)
        return SIO_BADPARM;
    m_state[port].baudCode = baudCode;
    m_state[port].mode = mode;
    return SIO_OK;
}

int FakeSio::flowctrl(int port, int mode)
{
    record("sio_flowctrl", {port, mode});
    if (!m_open.contains(port))
        return SIO_NOTOPEN;
    // Nothing is stored for flow control, DTR or RTS; a test sees their values only in the
    // recorded calls.
    return injected("sio_flowctrl", port);
}

int FakeSio::dtr(int port, int state)
{
    record("sio_DTR", {port, state});
    if (!m_open.contains(port))
        return SIO_NOTOPEN;
    return injected("sio_DTR", port);
}

int FakeSio::rts(int port, int state)
{
    record("sio_RTS", {port, state});
    if (!m_open.contains(port))
        return SIO_NOTOPEN;
    return injected("sio_RTS", port);
}

int FakeSio::getbaud(int port)
{
    record("sio_getbaud", {port});
    if (!m_open.contains(port))
        return SIO_NOTOPEN;
    return baudRate(port);
}

int FakeSio::read(int port, char* buf, int len)
{
    record("sio_read", {port, len});
    if (!m_open.contains(port))
        return SIO_NOTOPEN;
    if (const int s = injected("sio_read", port))
        return s;
    auto& pending = m_state[port].pending;
    const qint64 now = m_clock.now();
    int n = 0;
    // Arrivals not yet due are passed over instead of ending the loop, because a later entry may
    // be due sooner. With 5 and 4 bytes due and len 7, the first entry is used up, 2 bytes come
    // from the second and its other 2 wait for the next read. Nothing due gives 0.
    for (auto it = pending.begin(); it != pending.end() && n < len;) {
        if (it->at > now) {
            ++it;
            continue;
        }
        const int take = std::min<int>(len - n, int(it->bytes.size()));
        std::copy_n(it->bytes.constData(), take, buf + n);
        n += take;
        it->bytes.remove(0, take);
        it = it->bytes.isEmpty() ? pending.erase(it) : it + 1;
    }
    return n;
}

int FakeSio::write(int port, const char* buf, int len)
{
    const QByteArray bytes(buf, len);
    // Recorded with its data before the checks, so a failed write shows up in calls() but not in
    // written().
    record("sio_write", {port, len}, bytes);
    if (!m_open.contains(port))
        return SIO_NOTOPEN;
    if (const int s = injected("sio_write", port))
        return s;
    m_state[port].written += bytes;
    // Called once the bytes are stored, so the callback already sees them in written().
    if (onWrite)
        onWrite(port, bytes);
    return len;
}

int FakeSio::getWriteTimeouts(int port, int& timeoutMs)
{
    record("sio_GetWriteTimeouts", {port});
    if (!m_open.contains(port))
        return SIO_NOTOPEN;
    timeoutMs = m_state[port].writeTimeout;
    return SIO_OK;
}

int FakeSio::setWriteTimeouts(int port, int timeoutMs)
{
    record("sio_SetWriteTimeouts", {port, timeoutMs});
    if (!m_open.contains(port))
        return SIO_NOTOPEN;
    // The value is only kept for getWriteTimeouts(); write() does not wait by it.
    m_state[port].writeTimeout = timeoutMs;
    return SIO_OK;
}
