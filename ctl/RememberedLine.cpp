/*
 * Recovers the port and baud rate from the window's settings. Stored list positions are turned
 * into values by looking them up in the lists the caller supplies. Whatever is absent, not a
 * number or outside its list becomes an empty optional, never an error.
 */
#include "ctl/RememberedLine.h"

#include "serial/Sio.h"
#include "serial/SioBackend.h"

#include <memory>

namespace {

const QString kApplication = QStringLiteral("kt70tool");
const QString kKeyComNumber = QStringLiteral("Config/ComNumber");
const QString kKeyComPort = QStringLiteral("Config/ComPort");
const QString kKeyBaudrate = QStringLiteral("Config/Baudrate");

std::optional<int> storedInt(const QSettings& store, const QString& key)
{
    if (!store.contains(key))
        return std::nullopt;
    bool ok = false;
    const int v = store.value(key).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Positions count from 0: in the list 3, 5, 8 position 1 gives 5, while position 3 gives nothing.
template <typename List> std::optional<int> at(const List& list, std::optional<int> position)
{
    if (!position || *position < 0 || *position >= list.size())
        return std::nullopt;
    return list.at(*position);
}

} // namespace

std::unique_ptr<QSettings> RememberedLine::openStore()
{
    const QString scope = qEnvironmentVariable("KT70_SETTINGS_NAME", kApplication);
    // The environment variable replaces only the first name, the organization; the application
    // name stays the same.
    return std::make_unique<QSettings>(scope, kApplication);
}

RememberedLine RememberedLine::read(const QSettings& store, const QList<int>& pcBaudRates,
                                    const std::function<QList<int>()>& offeredPorts)
{
    RememberedLine line;
    line.baud = at(pcBaudRates, storedInt(store, kKeyBaudrate));
    line.com = storedInt(store, kKeyComNumber);
    // A stored 0 or negative number counts as absent, which lets the stored position be tried
    // next.
    if (line.com && *line.com <= 0)
        line.com.reset();
    if (!line.com && store.contains(kKeyComPort) && offeredPorts)
        line.com = at(offeredPorts(), storedInt(store, kKeyComPort));
    return line;
}

QList<int> RememberedLine::offeredPorts(SioBackend& backend, int lastPort)
{
    QList<int> ports;
    for (int n = 1; n <= lastPort; ++n) {
        const int status = backend.open(n);
        if (status == SIO_OK || status == SIO_BUSY)
            ports << n;
        // Only a port opened here is closed; a busy one belongs to its holder.
        if (status == SIO_OK)
            backend.close(n);
    }
    return ports;
}
