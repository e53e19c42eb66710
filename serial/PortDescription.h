#pragma once

#include <QString>

class ComPortMap;

// What a technician needs to tell adapters apart: the device behind a COM number and, where the
// system knows them, its description, maker, serial number and stable by-id name.
QString describeDevice(const QString& devicePath,
                       const QString& byIdDir = QStringLiteral("/dev/serial/by-id"));
QString describePort(const ComPortMap& map, int com);
