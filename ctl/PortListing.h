#pragma once

#include "serial/PortInfo.h"
#include "serial/PortProblem.h"

#include <QJsonArray>
#include <QList>
#include <QString>

// What `kt70ctl ports` prints of the port inventory and its diagnosis: a table, one row per port
// (COM number, device, adapter, serial number, udev links, access), then one line per problem found;
// or the same as a JSON list of objects. problems[i] belongs to ports[i].
namespace PortListing {

QString table(const QList<PortInfo>& ports, const QList<QList<PortProblem>>& problems);
QJsonArray json(const QList<PortInfo>& ports, const QList<QList<PortProblem>>& problems);

} // namespace PortListing
