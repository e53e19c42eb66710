#pragma once

#include <QList>
#include <QString>

class ComPortMap;

// One serial port as `kt70ctl ports` lists it.
struct PortEntry {
    int com = 0;
    QString device; // what COM n stands for: /dev/ttyUSB0, or the target of a comN link
    QString vidPid; // "0403:6001" when the system knows the adapter
    QString maker;
    QString serial;
    QString byId;         // the stable /dev/serial/by-id name
    bool mayOpen = false; // this user has read and write access
};

// Every COM number with a device behind it, in COM order.
QList<PortEntry> listPorts(const ComPortMap& map,
                           const QString& byIdDir = QStringLiteral("/dev/serial/by-id"));
