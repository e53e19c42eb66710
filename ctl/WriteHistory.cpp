/*
 * Collects one history event around a series of writes. The constructor reads the module's ID and
 * the old values, so it must run before the first write; wrote() then fills in what read back, and
 * keep() completes the event and stores it once at the end.
 */
#include "ctl/WriteHistory.h"

#include "ctl/Console.h"
#include "ctl/Session.h"

#include "device/RegisterMap.h"
#include "history/FileDigest.h"
#include "history/HistoryStore.h"

#include <QCoreApplication>

namespace {

QString name(Param p)
{
    return QString::fromLatin1(info(p).name);
}

} // namespace

WriteHistory::WriteHistory(Session& session, const WritePlan& plan, QString file) : m_session(session)
{
    QVector<Param> params{Param::Id};
    for (const PlannedWrite& w : plan.writes)
        params << w.param;
    const ReadResult before = session.client().readBlocking(params);
    if (const std::optional<Reading> id = before.find(Param::Id))
        m_moduleId = quint16(id->raw);
    for (const PlannedWrite& w : plan.writes) {
        // A parameter that could not be read is still listed, with its old value left empty.
        const std::optional<Reading> was = before.find(w.param);
        m_event.values.push_back(
            {name(w.param), was ? std::optional<double>(was->value) : std::nullopt, w.value, std::nullopt});
    }
    m_event.kind = HistoryKind::Written;
    m_event.line = session.lineText();
    m_event.filePath = file;
    m_event.fileSha256 = fileSha256(file);
}

void WriteHistory::wrote(const PlannedWrite& write, std::optional<Reading> readBack)
{
    for (HistoryValue& v : m_event.values) {
        // A value that has read back is not overwritten; after a failed read back the field stays
        // empty and a later call can still fill it.
        if (v.param == name(write.param) && !v.readBack)
            v.readBack = readBack ? std::optional<double>(readBack->value) : std::nullopt;
    }
}

void WriteHistory::keep(bool allWritten)
{
    // Without an ID the event could not be assigned to a module.
    if (!m_moduleId)
        return;
    m_event.moduleId = *m_moduleId;
    m_event.time = QDateTime::currentDateTime();
    m_event.tool = QCoreApplication::applicationName();
    m_event.toolVersion = QCoreApplication::applicationVersion();
    m_event.verdict = allWritten ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    QStringList names;
    for (const HistoryValue& v : m_event.values)
        names << v.param;
    // Names all planned parameters, so after a failure the list includes those that were written.
    m_event.summary =
        QStringLiteral("%1 %2").arg(allWritten ? QStringLiteral("wrote") : QStringLiteral("failed writing"),
                                    names.join(QStringLiteral(", ")));
    HistoryStore store;
    // record() is tried only once the store is open; error() supplies the text for either failure.
    if (!store.open(HistoryStore::defaultPath()) || !store.record(m_event))
        Console::message(QStringLiteral("history: %1").arg(store.error()));
}
