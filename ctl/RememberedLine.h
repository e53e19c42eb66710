#pragma once

#include <QList>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class SioBackend;

// The port and baud rate the window remembers, so that kt70ctl without --port talks to the module
// the technician last opened there. The window stores positions in its lists ("Config/ComPort" in
// the list of ports it could open, "Config/Baudrate" in its baud list); newer windows also store
// the COM number itself ("Config/ComNumber"), which wins because it does not depend on what is
// plugged in today.
struct RememberedLine {
    std::optional<int> com;
    std::optional<int> baud;

    // The window's store: application "kt70tool", or $KT70_SETTINGS_NAME as the window honours it.
    static std::unique_ptr<QSettings> openStore();

    // offeredPorts lists the COM numbers the window offered, in its order; it is called only when a
    // stored port position has to be resolved.
    static RememberedLine read(const QSettings& store, const QList<int>& pcBaudRates,
                               const std::function<QList<int>()>& offeredPorts);

    // The ports the window offered when it stored its position: those that open now, and those another
    // program holds now. A busy port was most likely offered (the window itself may be holding it), and
    // leaving it out would shift every later position onto another port; it has to fail as busy instead.
    static QList<int> offeredPorts(SioBackend& backend, int lastPort);
};
