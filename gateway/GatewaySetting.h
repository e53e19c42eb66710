#pragma once

#include <QString>

class QSettings;

// The gateway the tool windows reach their modules through, as the technician last entered it
// ("tcp://192.168.1.20:502"); empty when they use the main window's serial port. Kept in the per-user
// store beside the window's other settings.
namespace GatewaySetting {

QString read(const QSettings& settings);
void write(QSettings& settings, const QString& address);

} // namespace GatewaySetting
