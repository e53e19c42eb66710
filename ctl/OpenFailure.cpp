/*
 * Builds the message for a port that would not open and, when the port is busy, identifies and
 * diagnoses the device to name what holds it.
 */
#include "ctl/OpenFailure.h"

#include "ctl/Console.h"

#include "serial/ComPortMap.h"
#include "serial/PortDiagnosis.h"
#include "serial/PortInventory.h"

namespace {

bool namesHolder(PortProblem::Kind kind)
{
    return kind == PortProblem::Kind::Busy || kind == PortProblem::Kind::ModemManager ||
           kind == PortProblem::Kind::Braille;
}

} // namespace

namespace OpenFailure {

QStringList lines(const QString& what, const QString& port, const QString& device, const Outcome& outcome)
{
    QStringList out{QStringLiteral("cannot open %1: %2").arg(what, describe(outcome))};
    // Other failures, and a busy port without a device path, get the first line alone, with no
    // inventory lookup.
    if (outcome.kind != Outcome::Kind::PortBusy || device.isEmpty())
        return out;
    const ComPortMap map;
    PortInfo info = PortInventory(map).identifyDevice(device);
    // "COM4" gives 4; for a path, info.com stays as identifyDevice() left it.
    if (port.startsWith(QLatin1String("COM")))
        info.com = port.mid(3).toInt();
    for (const PortProblem& problem : PortDiagnosis().diagnose(info)) {
        // Problems of other kinds do not explain who holds the port, so they are left out.
        if (namesHolder(problem.kind))
            out << problemLine(info, problem);
    }
    return out;
}

void report(const QString& what, const QString& port, const QString& device, const Outcome& outcome)
{
    for (const QString& line : lines(what, port, device, outcome))
        Console::message(line);
}

} // namespace OpenFailure
