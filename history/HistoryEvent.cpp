/*
 * Converts event kinds, source keys and module IDs to and from text. Both kind lookups walk one
 * table, so a new kind needs its row there, or kindName() gives an empty string.
 */
#include "history/HistoryEvent.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<HistoryKind, const char*>, 5> kKindNames = {{
    {HistoryKind::BatchConfigured, "batch-configured"},
    {HistoryKind::Calibrated, "calibrated"},
    {HistoryKind::ChamberRun, "chamber-run"},
    {HistoryKind::SoakRun, "soak-run"},
    {HistoryKind::Written, "written"},
}};

} // namespace

QString kindName(HistoryKind kind)
{
    for (const auto& [k, name] : kKindNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    return QString();
}

std::optional<HistoryKind> kindFromName(const QString& name)
{
    for (const auto& [k, text] : kKindNames) {
        if (name == QLatin1String(text))
            return k;
    }
    return std::nullopt;
}

QString recordSourceKey(const QString& started, int station, quint16 moduleId)
{
    // Started at T, station 3 and module 23100 give "run:T|3|23100". Changing this form would make
    // stored keys stop matching.
    return QStringLiteral("run:%1|%2|%3").arg(started).arg(station).arg(moduleId);
}

std::optional<quint16> parseModuleId(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const bool hex = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const uint value = hex ? t.mid(2).toUInt(&ok, 16) : t.toUInt(&ok, 10);
    // The range is checked before narrowing, as 65536 would otherwise wrap to module 0.
    if (!ok || value > 0xFFFF || (hex && t.size() < 3))
        return std::nullopt;
    return quint16(value);
}

QString moduleIdText(quint16 moduleId)
{
    // Padded to four digits, so 60 gives "0x003C"; only the digits are uppercased, not the prefix.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(moduleId, 4, 16, QLatin1Char('0')).toUpper();
}
