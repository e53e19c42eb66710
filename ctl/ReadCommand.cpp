/*
 * Reads the chosen parameters from one module and prints them as a table, JSON or CSV. Options and
 * names are checked before the session is opened, so a usage mistake causes no traffic. The
 * readings are then picked out of the result one parameter at a time, which makes the output
 * follow the command line.
 */
#include "ctl/ReadCommand.h"

#include "ctl/Console.h"
#include "ctl/ReadingFormat.h"
#include "ctl/Session.h"

#include "device/RegisterMap.h"

#include <algorithm>

namespace {

const QString kJson = QStringLiteral("json");
const QString kCsv = QStringLiteral("csv");
const QString kRaw = QStringLiteral("raw-values");

QString paramNames()
{
    QStringList names;
    for (const ParamInfo& p : allParams())
        names << QString::fromLatin1(p.name);
    return names.join(QLatin1Char(' '));
}

} // namespace

QList<QCommandLineOption> ReadCommand::options()
{
    return {
        {kJson, QStringLiteral("One JSON object of name: value.")},
        {kCsv, QStringLiteral("CSV rows of param,value,unit.")},
        {kRaw, QStringLiteral("The registers' words instead of values in their units.")},
    };
}

std::optional<QVector<Param>> ReadCommand::paramsNamed(const QStringList& names)
{
    QVector<Param> params;
    if (names.isEmpty()) {
        for (const ParamInfo& p : allParams())
            params << p.param;
        return params;
    }
    // Lower-casing makes CH1 and ch1 the same request. The first unknown name ends the whole read,
    // and the message lists the valid ones. A name given twice is kept twice here; run() drops the
    // repeat when it prints.
    for (const QString& name : names) {
        const std::optional<Param> p = findParam(name.toLower());
        if (!p) {
            Console::message(
                QStringLiteral("unknown parameter \"%1\"; parameters: %2").arg(name, paramNames()));
            return std::nullopt;
        }
        params << *p;
    }
    return params;
}

ExitCode ReadCommand::run()
{
    // Refused instead of letting one win, since the choice of style below would silently prefer
    // JSON.
    if (m_invocation.isSet(kJson) && m_invocation.isSet(kCsv)) {
        Console::message(QStringLiteral("--json and --csv exclude each other"));
        return ExitCode::UsageOrBadValue;
    }
    const std::optional<QVector<Param>> params = paramsNamed(m_invocation.arguments);
    if (!params)
        return ExitCode::UsageOrBadValue;
    const Session::Opened opened = Session::openFrom(m_invocation);
    if (!opened.session)
        return opened.exit;
    Session& session = *opened.session;
    const ReadResult result = session.client().readBlocking(*params);
    // On failure nothing goes out as a result, not even the parameters that may have been read, so
    // a script never takes a part for the whole.
    if (!result.outcome.ok()) {
        Console::message(
            QStringLiteral("read from %1: %2").arg(session.lineText(), describe(result.outcome)));
        return exitCodeFor(result.outcome);
    }
    const auto style = m_invocation.isSet(kJson)  ? ReadingFormat::Style::Json
                       : m_invocation.isSet(kCsv) ? ReadingFormat::Style::Csv
                                                  : ReadingFormat::Style::Table;
    // In the order asked, each once, whatever order the requests went out in.
    QVector<Reading> shown;
    for (const Param p : *params) {
        // "ch2 ch1 ch2" prints ch2 and then ch1. A parameter the result does not hold is left out
        // without a message.
        const std::optional<Reading> r = result.find(p);
        if (r && std::none_of(shown.begin(), shown.end(), [p](const Reading& s) { return s.param == p; }))
            shown << *r;
    }
    Console::out(ReadingFormat::format(style, shown, m_invocation.isSet(kRaw)));
    return ExitCode::Success;
}
