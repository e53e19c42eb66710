/*
 * Gathers the serial ports, pairs them with the problems found for each, and prints both as a
 * table or as JSON. The scan and the diagnosis run before the output form is chosen, so both forms
 * show the same data.
 */
#include "ctl/PortsCommand.h"

#include "ctl/Console.h"
#include "ctl/PortListing.h"

#include "serial/ComPortMap.h"
#include "serial/PortDiagnosis.h"
#include "serial/PortInventory.h"

#include <QJsonDocument>

QList<QCommandLineOption> PortsCommand::options()
{
    return {{QStringLiteral("json"), QStringLiteral("A JSON list of objects instead of a table.")}};
}

ExitCode PortsCommand::run()
{
    const ComPortMap map;
    const QList<PortInfo> ports = PortInventory(map).scan();
    // From /proc and sysfs only: opening a port to test it would raise DTR and reset some devices.
    const QList<QList<PortProblem>> problems = PortDiagnosis().diagnose(ports);
    if (m_invocation.isSet(QStringLiteral("json"))) {
        const QJsonArray list = PortListing::json(ports, problems);
        Console::out(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
        return ExitCode::Success;
    }
    // Checked after the JSON branch, so a script that asked for --json gets a document even when
    // there are no ports.
    if (ports.isEmpty()) {
        Console::message(QStringLiteral("no serial ports found"));
        return ExitCode::Success;
    }
    Console::out(PortListing::table(ports, problems));
    return ExitCode::Success;
}
