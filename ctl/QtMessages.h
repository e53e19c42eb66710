#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// kt70ctl runs under cron and ssh, where Qt has things to say about the environment (no
// XDG_RUNTIME_DIR, no display) that are no concern of a script reading kt70ctl's stderr. Qt's debug,
// info and warning messages are dropped, unless QT_LOGGING_RULES asks for Qt's messages; what is
// said goes out as kt70ctl's own lines, "kt70ctl: Qt: ...", one per line of the message.
namespace QtMessages {

QStringList lines(QtMsgType type, const QString& message, bool wanted);
// Installs the handler; call first in main, before the application object says anything.
void install();

} // namespace QtMessages
