/*
 * Holds the two views of the exit codes: the list printed for the user, and the mapping from the
 * outcome of a device operation to a code. The two are not linked, so a new code or outcome has to
 * be entered in each by hand.
 */
#include "ctl/ExitCode.h"

#include "ctl/HelpLine.h"

#include "device/Outcome.h"

namespace {

struct ExitCodeRow {
    ExitCode code;
    const char* meaning;
};

// The rows are printed in this order. ModuleFailed, NotJudged and OutputFailed stand here for the
// help only as far as exitCodeFor() is concerned: it never returns them.
constexpr ExitCodeRow kRows[] = {
    {ExitCode::Success, "success"},
    {ExitCode::UsageOrBadValue, "usage error or a value out of range (nothing was written)"},
    {ExitCode::NoReply, "no reply, or a reply that failed its check (monitor --count: no good reading)"},
    {ExitCode::Exception, "the module answered with a Modbus exception"},
    {ExitCode::ReadBackDiffers, "a written value read back differently"},
    {ExitCode::PortUnavailable, "the port cannot be opened (missing, permission, busy, not a serial port), "
                                "or the gateway is unreachable"},
    {ExitCode::ModuleFailed, "a chamber run judged a module FAIL"},
    {ExitCode::NotJudged, "a chamber run judged no module FAIL but left one NOT JUDGED (no step judged)"},
    {ExitCode::OutputFailed, "a record, an output file or standard output could not be written"},
};

} // namespace

QString exitCodeHelp()
{
    QString text = QStringLiteral("Exit codes:\n");
    for (const ExitCodeRow& row : kRows)
        text += helpLine(QStringLiteral("  %1").arg(toInt(row.code)), 5, QLatin1String(row.meaning));
    return text;
}

ExitCode exitCodeFor(const Outcome& outcome)
{
    using K = Outcome::Kind;
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // kind left without a code. The return after the switch serves only a value outside the listed
    // kinds.
    switch (outcome.kind) {
    case K::Ok:
        return ExitCode::Success;
    case K::PortMissing:
    case K::PermissionDenied:
    case K::PortBusy:
    case K::NotSerialPort:
    case K::UnsupportedRate:
    case K::OpenFailed:
    case K::HostNotFound:
    case K::ConnectionRefused:
    case K::NoGateway:
    case K::GatewayClosed:
    case K::NotOpen:
    // A line that fails after it was opened counts as an unavailable port, like one that never
    // opened.
    case K::WriteFailed:
    case K::PortLost:
        return ExitCode::PortUnavailable;
    case K::NoReply:
    case K::CheckFailed:
    case K::GatewayFrame:
    case K::EchoMismatch:
    case K::Cancelled:
    case K::Replaced:
    case K::Late:
    case K::WaitingForLine:
        return ExitCode::NoReply; // no command ends on these steps; without a reply all the same
    case K::Sent:
        return ExitCode::Success;
    case K::Exception:
        return ExitCode::Exception;
    case K::UnknownParameter:
    case K::ReadOnly:
    case K::BadValue:
        return ExitCode::UsageOrBadValue;
    case K::ReadBackDiffers:
        return ExitCode::ReadBackDiffers;
    }
    return ExitCode::UsageOrBadValue;
}
