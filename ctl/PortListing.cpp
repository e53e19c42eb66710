/*
 * Formats ports and their problems as a text table with notes below it, or as a JSON array. Both
 * forms walk the ports by index, take the problems at the same index and share the helpers for USB
 * IDs, links and problem lines. Empty adapter and link fields become "-" in the table but stay
 * empty strings in JSON.
 */
#include "ctl/PortListing.h"

#include "ctl/TextTable.h"

#include <QJsonObject>

namespace {

QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString adapterName(const PortInfo& p)
{
    // With one part missing, trimmed() removes the joining space; with both missing the result is
    // empty and the table shows "-".
    return QStringList{p.manufacturer, p.product}.join(QLatin1Char(' ')).trimmed();
}

QString firstById(const PortInfo& p)
{
    // A device can have several by-id links and the first one stands for them. first() must not be
    // called on an empty list, hence the check.
    return p.byIdNames.isEmpty() ? QString() : p.byIdNames.first();
}

QString accessText(const PortInfo& p)
{
    return p.mayOpen ? QStringLiteral("yes") : QStringLiteral("no (permission)");
}

QJsonObject toJson(const PortInfo& p, const QList<PortProblem>& problems)
{
    QJsonArray problemLines;
    for (const PortProblem& problem : problems)
        problemLines.append(problemLine(p, problem));
    // The number and its text form are both given: com 4 goes with port "COM4". may_open is a
    // boolean here, where the table has words.
    return {
        {QStringLiteral("com"), p.com},
        {QStringLiteral("port"), QStringLiteral("COM%1").arg(p.com)},
        {QStringLiteral("device"), p.device},
        {QStringLiteral("vid_pid"), usbIdText(p)},
        {QStringLiteral("maker"), p.manufacturer},
        {QStringLiteral("product"), p.product},
        {QStringLiteral("serial"), p.serialNumber},
        {QStringLiteral("by_id"), firstById(p)},
        {QStringLiteral("by_path"), p.byPathName},
        {QStringLiteral("usb_path"), p.usbPath},
        {QStringLiteral("driver"), p.driver},
        {QStringLiteral("may_open"), p.mayOpen},
        {QStringLiteral("problems"), problemLines},
    };
}

} // namespace

namespace PortListing {

QString table(const QList<PortInfo>& ports, const QList<QList<PortProblem>>& problems)
{
    TextTable rows({QStringLiteral("PORT"), QStringLiteral("DEVICE"), QStringLiteral("VID:PID"),
                    QStringLiteral("ADAPTER"), QStringLiteral("SERIAL"), QStringLiteral("BY-ID"),
                    QStringLiteral("BY-PATH"), QStringLiteral("ACCESS")});
    QString notes;
    for (qsizetype i = 0; i < ports.size(); ++i) {
        const PortInfo& p = ports[i];
        rows.addRow({QStringLiteral("COM%1").arg(p.com), p.device, orDash(usbIdText(p)),
                     orDash(adapterName(p)), orDash(p.serialNumber), orDash(firstById(p)),
                     orDash(p.byPathName), accessText(p)});
        // value(i) gives an empty list when problems is shorter than ports, where problems[i]
        // would be out of range.
        for (const PortProblem& problem : problems.value(i))
            notes += problemLine(p, problem) + QLatin1Char('\n');
    }
    // The notes are gathered during the loop and put after the table, so they do not break up its
    // rows; without problems the table stands alone.
    return notes.isEmpty() ? rows.text() : rows.text() + QLatin1Char('\n') + notes;
}

QJsonArray json(const QList<PortInfo>& ports, const QList<QList<PortProblem>>& problems)
{
    QJsonArray list;
    for (qsizetype i = 0; i < ports.size(); ++i)
        list.append(toJson(ports[i], problems.value(i)));
    return list;
}

} // namespace PortListing
