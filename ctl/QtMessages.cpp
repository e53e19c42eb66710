/*
 * Takes over Qt's message output, filters it by severity and passes what remains to Console line
 * by line.
 */
#include "ctl/QtMessages.h"

#include "ctl/Console.h"

namespace {

// The handler's signature has no room for this choice, so install() stores it here before
// registering handle().
bool g_wanted = false;

void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    for (const QString& line : QtMessages::lines(type, message, g_wanted))
        Console::message(line);
}

} // namespace

namespace QtMessages {

QStringList lines(QtMsgType type, const QString& message, bool wanted)
{
    const bool serious = type == QtCriticalMsg || type == QtFatalMsg;
    if (!serious && !wanted)
        return {};
    QStringList out;
    for (const QString& line : message.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << QStringLiteral("Qt: ") + line.trimmed();
    return out;
}

void install()
{
    g_wanted = qEnvironmentVariableIsSet("QT_LOGGING_RULES");
    qInstallMessageHandler(handle);
}

} // namespace QtMessages
