#include "gateway/GatewaySetting.h"

#include "device/NetworkAddress.h"

#include <QSettings>

namespace {

const QString kKey = QStringLiteral("Gateway/Address");

} // namespace

namespace GatewaySetting {

// A stored address that no longer parses (edited by hand) is no address: the serial port is used.
QString read(const QSettings& settings)
{
    const QString stored = settings.value(kKey).toString().trimmed();
    const std::optional<NetworkAddress> address = NetworkAddress::parse(stored);
    return address ? address->text() : QString();
}

void write(QSettings& settings, const QString& address)
{
    if (address.trimmed().isEmpty())
        settings.remove(kKey);
    else
        settings.setValue(kKey, address.trimmed());
}

} // namespace GatewaySetting
