#include "device/LineFactory.h"

#include "device/ModbusTcpLine.h"
#include "device/NetworkAddress.h"
#include "device/PortLine.h"
#include "device/TcpLine.h"

namespace LineFactory {

std::unique_ptr<Line> create(const QString& port, Clock& clock)
{
    if (!NetworkAddress::isNetwork(port))
        return std::make_unique<PortLine>();
    const std::optional<NetworkAddress> address = NetworkAddress::parse(port);
    if (address && address->transport == NetworkAddress::Transport::RtuOverTcp)
        return std::make_unique<TcpLine>(clock);
    // A Modbus TCP line, or one whose open() refuses the address.
    return std::make_unique<ModbusTcpLine>(clock);
}

} // namespace LineFactory
