#pragma once

#include <QList>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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

    // openablePorts lists the COM numbers the window would offer, in its order; it is called only
    // when a stored port position has to be resolved.
    static RememberedLine read(const QSettings& store, const QList<int>& pcBaudRates,
                               const std::function<QList<int>()>& openablePorts);
};
