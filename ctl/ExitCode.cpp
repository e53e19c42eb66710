#include "ctl/ExitCode.h"

namespace {

struct ExitCodeRow {
    ExitCode code;
    const char* meaning;
};

constexpr ExitCodeRow kRows[] = {
    {ExitCode::Success, "success"},
    {ExitCode::UsageOrBadValue, "usage error or a value out of range (nothing was written)"},
    {ExitCode::NoReply, "no reply, or a reply that failed its check"},
    {ExitCode::Exception, "the module answered with a Modbus exception"},
    {ExitCode::ReadBackDiffers, "a written value read back differently"},
    {ExitCode::PortUnavailable, "the port cannot be opened (missing, permission, busy)"},
};

} // namespace

QString exitCodeHelp()
{
    QString text = QStringLiteral("Exit codes:\n");
    for (const ExitCodeRow& row : kRows)
        text += QStringLiteral("  %1  %2\n").arg(toInt(row.code)).arg(QLatin1String(row.meaning));
    return text;
}
