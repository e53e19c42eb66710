/*
 * Builds the header and the event rows of the CSV. The cells in row() must stay in the order of
 * the names in headerRow(), since nothing else ties a value to its column. Rows come back without
 * a line end.
 */
#include "history/HistoryCsv.h"

#include <QStringList>

namespace {

// A text with a comma, quote or line break is wrapped and its quotes doubled: 5" pipe becomes "5""
// pipe".
QString quoted(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString t = text;
    return QLatin1Char('"') + t.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString number(const std::optional<double>& v)
{
    return v ? QString::number(*v) : QString();
}

} // namespace

namespace HistoryCsv {

QString headerRow()
{
    return QStringLiteral("module_id,module,time,kind,verdict,tool,tool_version,operator,bench,line,summary,"
                          "values,file,sha256");
}

// A value before 3950, written 3987 and read back 3987 for b1 gives "b1 3950>3987>3987"; with
// nothing written it is "b1 3950>>3950".
QString valuesText(const QVector<HistoryValue>& values)
{
    QStringList parts;
    for (const HistoryValue& v : values)
        parts << QStringLiteral("%1 %2>%3>%4")
                     .arg(v.param, number(v.before), number(v.written), number(v.readBack));
    return parts.join(QStringLiteral("; "));
}

QString row(const HistoryEvent& e)
{
    const QStringList cells = {
        QString::number(e.moduleId),
        moduleIdText(e.moduleId),
        e.time.toOffsetFromUtc(e.time.offsetFromUtc()).toString(Qt::ISODateWithMs),
        kindName(e.kind),
        e.verdict,
        e.tool,
        e.toolVersion,
        e.operatorName,
        e.bench,
        e.line,
        e.summary,
        valuesText(e.values),
        e.filePath,
        e.fileSha256,
    };
    QStringList out;
    for (const QString& c : cells)
        out << quoted(c);
    return out.join(QLatin1Char(','));
}

} // namespace HistoryCsv
