/*
 * Reads the module's ID and its writable parameters in one request to the session's client and
 * writes them as a profile. Nothing goes to stdout until the whole read has succeeded, so a
 * failure leaves an error message and an exit code but no partial profile.
 */
#include "ctl/DumpCommand.h"

#include "ctl/Console.h"
#include "ctl/ReadingFormat.h"
#include "ctl/Session.h"
#include "device/Profile.h"

#include "device/RegisterMap.h"

ExitCode DumpCommand::run()
{
    if (!m_invocation.arguments.isEmpty()) {
        Console::message(QStringLiteral("dump takes no arguments; it writes the profile to stdout"));
        return ExitCode::UsageOrBadValue;
    }
    const Session::Opened opened = Session::openFrom(m_invocation);
    if (!opened.session)
        return opened.exit;
    Session& session = *opened.session;
    QVector<Param> params{Param::Id};
    for (const ParamInfo& p : allParams()) {
        if (p.writable)
            params << p.param;
    }
    const ReadResult result = session.client().readBlocking(params);
    if (!result.outcome.ok()) {
        Console::message(
            QStringLiteral("read from %1: %2").arg(session.lineText(), describe(result.outcome)));
        return exitCodeFor(result.outcome);
    }
    QList<QPair<QString, QJsonValue>> values;
    std::optional<quint16> id;
    for (const Reading& r : result.readings) {
        // The ID goes to Profile::write() apart from the values, which hold only what the loop
        // above chose as writable.
        if (r.param == Param::Id)
            id = r.raw;
        else
            values << qMakePair(QString::fromLatin1(info(r.param).name), ReadingFormat::jsonValue(r, false));
    }
    Console::out(QString::fromUtf8(Profile::write(values, id)));
    return ExitCode::Success;
}
