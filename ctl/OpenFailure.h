#pragma once

#include "device/Outcome.h"

#include <QString>
#include <QStringList>

// The messages that say why a port did not open: "cannot open WHAT: REASON", then, for a port that
// another program holds, one line per holder as `kt70ctl ports` names it (process id and name, and
// the usual fix for ModemManager or brltty).
namespace OpenFailure {

// port as given ("COM4" or a path), device the path it stands for.
QStringList lines(const QString& what, const QString& port, const QString& device, const Outcome& outcome);
// Says the lines on stderr.
void report(const QString& what, const QString& port, const QString& device, const Outcome& outcome);

} // namespace OpenFailure
