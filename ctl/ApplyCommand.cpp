/*
 * Carries one saved profile from a file or stdin into a module. The input is read whole and parsed
 * before a session is opened, so a wrong argument count, an unreadable file or a rejected profile
 * ends the run with the line untouched. The parsed plan then goes to PlanWriter, and its exit code
 * becomes the command's.
 */
#include "ctl/ApplyCommand.h"

#include "batch/BatchProfile.h"

#include "ctl/Console.h"
#include "ctl/PlanWriter.h"
#include "ctl/Session.h"
#include "device/Profile.h"

#include "fileio/BoundedRead.h"

#include <QFile>

#include <cstdio>

namespace {

std::optional<QByteArray> readProfile(const QString& path)
{
    QFile file;
    // The comma operator names the file only on the path branch; for "-" the QFile stays unnamed
    // and wraps the stdin stream that is already open.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        Console::message(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QString error;
    std::optional<QByteArray> json = BoundedRead::all(file, &error);
    // BoundedRead has filled error whenever it returns nothing, so the caller needs to add no
    // message.
    if (!json)
        Console::message(error);
    return json;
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
    // The checks a batch makes of its profile: a file apply takes, batch takes, and the other way round.
    const BatchProfileResult parsed = BatchProfile::parse(*json, path);
    if (!parsed.profile) {
        Console::message(QStringLiteral("%1: %2; nothing written").arg(path, parsed.error));
        return ExitCode::UsageOrBadValue;
    }
    const BatchProfile& profile = *parsed.profile;
    const Session::Opened opened = Session::openFrom(m_invocation);
    if (!opened.session)
        return opened.exit;
    for (const QString& left : profile.leftAlone)
        Console::message(Profile::leftAloneNote(left));
    Session& session = *opened.session;
    return PlanWriter(session, path).run(profile.plan);
}
