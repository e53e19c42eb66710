#include "ctl/ApplyCommand.h"

#include "ctl/Console.h"
#include "ctl/PlanWriter.h"
#include "ctl/Profile.h"
#include "ctl/Session.h"

#include <QFile>

#include <cstdio>

namespace {

std::optional<QByteArray> readProfile(const QString& path)
{
    QFile file;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        Console::message(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

ExitCode ApplyCommand::run()
{
    if (m_invocation.arguments.size() != 1) {
        Console::message(QStringLiteral("apply takes one profile file (kt70ctl dump > profile.json)"));
        return ExitCode::UsageOrBadValue;
    }
    const QString path = m_invocation.arguments.front();
    const std::optional<QByteArray> json = readProfile(path);
    if (!json)
        return ExitCode::UsageOrBadValue;
    const AssignmentsResult parsed = Profile::read(*json);
    const WritePlan plan = parsed.ok() ? WritePlan::from(parsed.assignments) : WritePlan{};
    if (!parsed.ok() || !plan.ok()) {
        Console::message(QStringLiteral("%1: %2; nothing written")
                             .arg(path, parsed.ok() ? describe(*plan.error) : parsed.error));
        return ExitCode::UsageOrBadValue;
    }
    const Session::Opened opened = Session::openFrom(m_invocation);
    if (!opened.session)
        return opened.exit;
    Session& session = *opened.session;
    return PlanWriter(session, path).run(plan);
}
