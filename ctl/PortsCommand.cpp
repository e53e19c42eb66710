#include "ctl/PortsCommand.h"

#include "ctl/Console.h"
#include "ctl/PortInventory.h"
#include "ctl/TextTable.h"

#include "ComPortMap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QJsonObject toJson(const PortEntry& e)
{
    return {
        {QStringLiteral("com"), e.com},       {QStringLiteral("port"), QStringLiteral("COM%1").arg(e.com)},
        {QStringLiteral("device"), e.device}, {QStringLiteral("vid_pid"), e.vidPid},
        {QStringLiteral("maker"), e.maker},   {QStringLiteral("serial"), e.serial},
        {QStringLiteral("by_id"), e.byId},    {QStringLiteral("may_open"), e.mayOpen},
    };
}

} // namespace

QList<QCommandLineOption> PortsCommand::options()
{
    return {{QStringLiteral("json"), QStringLiteral("A JSON list of objects instead of a table.")}};
}

ExitCode PortsCommand::run()
{
    const QList<PortEntry> ports = listPorts(ComPortMap());
    if (m_invocation.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const PortEntry& e : ports)
            list.append(toJson(e));
        Console::out(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
        return ExitCode::Success;
    }
    if (ports.isEmpty()) {
        Console::message(QStringLiteral("no serial ports found"));
        return ExitCode::Success;
    }
    TextTable table({QStringLiteral("PORT"), QStringLiteral("DEVICE"), QStringLiteral("VID:PID"),
                     QStringLiteral("MAKER"), QStringLiteral("SERIAL"), QStringLiteral("BY-ID"),
                     QStringLiteral("ACCESS")});
    for (const PortEntry& e : ports) {
        table.addRow({QStringLiteral("COM%1").arg(e.com), e.device, orDash(e.vidPid), orDash(e.maker),
                      orDash(e.serial), orDash(e.byId),
                      e.mayOpen ? QStringLiteral("yes") : QStringLiteral("no (permission)")});
    }
    Console::out(table.text());
    return ExitCode::Success;
}
