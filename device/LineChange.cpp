#include "device/LineChange.h"

#include "device/RegisterMap.h"

#include <array>

namespace {

// The PC's parity for each position of the module's parity register.
constexpr std::array<PortSettings::Parity, kModuleParityPositions.size()> kParityAtPosition = {
    PortSettings::Parity::None, PortSettings::Parity::Odd, PortSettings::Parity::Even};

} // namespace

PortSettings settingsAfterWrite(PortSettings s, Param param, quint16 raw)
{
    const bool listed = isDocumentedPosition(param, raw);
    switch (param) {
    case Param::Address:
        s.station = quint8(raw);
        break;
    case Param::Baud:
        if (listed)
            s.baud = int(valueOf(param, raw));
        break;
    case Param::Parity:
        if (listed)
            s.parity = kParityAtPosition[raw];
        break;
    case Param::Stop:
        // A PC port has no 1.5 stop bits; 2 reaches a module set to 1.5.
        if (listed)
            s.stopBits =
                valueOf(param, raw) > 1.0 ? PortSettings::StopBits::Two : PortSettings::StopBits::One;
        break;
    default:
        break;
    }
    return s;
}
