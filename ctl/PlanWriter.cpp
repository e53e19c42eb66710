/*
 * Executes the writes of a plan in order and stops at the first that fails. A plain parameter is
 * written and read back in one client call; an address or line setting is written first, then the
 * session follows the module and a separate read fetches the value. Completed writes and refused
 * ones meet in report(), which passes them to the history, compares the values and prints the
 * result. Because the session moves along the way, later writes already use the new station or
 * line settings.
 */
#include "ctl/PlanWriter.h"

#include "ctl/Console.h"
#include "ctl/Session.h"

#include "device/LineChange.h"
#include "device/RegisterMap.h"

namespace {

QString shown(const Reading& r)
{
    const QString unit = QString::fromUtf8(unitText(r.unit));
    return unit.isEmpty() ? plainText(r.param, r.raw)
                          : QStringLiteral("%1 %2").arg(plainText(r.param, r.raw), unit);
}

QString name(Param p)
{
    return QString::fromLatin1(info(p).name);
}

// "station 7", "19200 bit/s", "even parity", "2 stop bits".
QString acknowledgedText(const PlannedWrite& w)
{
    const QString value = plainText(w.param, w.raw);
    switch (w.param) {
    case Param::Address:
        return QStringLiteral("station %1").arg(value);
    case Param::Baud:
        return QStringLiteral("%1 bit/s").arg(value);
    case Param::Parity:
        return QStringLiteral("%1 parity").arg(value);
    case Param::Stop:
        return QStringLiteral("%1 stop bits").arg(value);
    default:
        break;
    }
    return value;
}

} // namespace

ExitCode PlanWriter::run(const WritePlan& plan)
{
    WriteHistory history(m_session, plan, m_file);
    // report() reaches the history through this pointer. It refers to a local object, so it is
    // cleared again before run() returns.
    m_history = &history;
    const ExitCode code = writeAll(plan);
    m_history = nullptr;
    // Called after a failed plan too, with a flag that says whether all the writes succeeded.
    history.keep(code == ExitCode::Success);
    return code;
}

ExitCode PlanWriter::writeAll(const WritePlan& plan)
{
    for (const PlannedWrite& w : plan.writes) {
        // These three change how bytes travel on the line, so the port has to be reopened after
        // them; a new address changes just the station.
        const bool movesLine = w.param == Param::Baud || w.param == Param::Parity || w.param == Param::Stop;
        if (movesLine) {
            if (const ExitCode code = writeLineSetting(w); code != ExitCode::Success)
                return code;
            continue;
        }
        if (w.param == Param::Address) {
            if (const ExitCode code = writeAddress(w); code != ExitCode::Success)
                return code;
            continue;
        }
        const WriteResult result = m_session.client().writeBlocking(w.param, w.value, true);
        if (const ExitCode code = report(w, result.outcome, result.readBack); code != ExitCode::Success)
            return code;
    }
    return ExitCode::Success;
}

// The module answers a new address from its old one, then only at the new one: the value is read back
// there, and a module that took the write and is silent there is said to be so.
ExitCode PlanWriter::writeAddress(const PlannedWrite& w)
{
    const WriteResult written = m_session.client().writeBlocking(w.param, w.value, false);
    if (!written.outcome.ok())
        return report(w, written.outcome, std::nullopt);
    // The session has to move before the read, or the question would go to the station the module
    // has just left.
    m_session.moveTo(quint8(w.raw));
    return readBackAfterMove(w);
}

ExitCode PlanWriter::readBackAfterMove(const PlannedWrite& w)
{
    const ReadResult back = m_session.client().readBlocking({w.param});
    if (!back.outcome.ok()) {
        Outcome silent = back.outcome;
        // The message already starts with the parameter's name, so the outcome need not carry it
        // as well.
        silent.param.reset();
        Console::message(
            QStringLiteral("%1: the module acknowledged %2 and did not answer there (%3): %4")
                .arg(name(w.param), acknowledgedText(w), m_session.lineText(), describe(silent)));
        // The write was acknowledged, yet the run ends here as a failure: further writes would go
        // to a module that did not answer.
        return exitCodeFor(back.outcome);
    }
    return report(w, Outcome::of(Outcome::Kind::Ok), back.find(w.param));
}

ExitCode PlanWriter::writeLineSetting(const PlannedWrite& w)
{
    // No read-back is asked for in this call, as it would still go out with the old line settings.
    const WriteResult written = m_session.client().writeBlocking(w.param, w.value, false);
    if (!written.outcome.ok())
        return report(w, written.outcome, std::nullopt);
    // The new settings are derived from the current ones, so a plan that changes rate and then
    // parity builds the second change on the first.
    const PortSettings moved = settingsAfterWrite(m_session.settings(), w.param, w.raw);
    const Outcome reopened = m_session.reopen(moved);
    if (!reopened.ok()) {
        Console::message(QStringLiteral("%1 written; cannot reopen %2: %3")
                             .arg(name(w.param), m_session.lineText(), describe(reopened)));
        return exitCodeFor(reopened);
    }
    return readBackAfterMove(w);
}

ExitCode PlanWriter::report(const PlannedWrite& w, const Outcome& outcome, std::optional<Reading> readBack)
{
    if (m_history)
        m_history->wrote(w, readBack); // also what a refused value read back as
    Outcome result = outcome;
    // Raw values are compared, not their text: 7 written and 5 read back turns an Ok outcome into
    // ReadBackDiffers. A missing read-back does not count as a difference.
    if (result.ok() && readBack && readBack->raw != w.raw) {
        result = Outcome::of(Outcome::Kind::ReadBackDiffers);
        result.value = w.value;
        result.readBack = readBack->value;
    }
    if (!result.ok()) {
        result.param = w.param;
        Console::message(QStringLiteral("write to %1: %2").arg(m_session.lineText(), describe(result)));
        return exitCodeFor(result);
    }
    // Without a read-back the line shows the value that was written and leaves out "(read back)",
    // so the two cases can be told apart.
    const Reading written = readBack ? *readBack : Reading::of(w.param, w.raw);
    Console::line(
        QStringLiteral("%1 = %2%3")
            .arg(name(w.param), shown(written), readBack ? QStringLiteral(" (read back)") : QString()));
    return ExitCode::Success;
}
