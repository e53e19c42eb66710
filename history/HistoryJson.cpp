/*
 * Turns one event into a JSON object with the nested values, file and detail. Every key is present
 * even when its text is empty, so a reader need not test for missing ones. The row id and the
 * source key are not passed on.
 */
#include "history/HistoryJson.h"

#include <QJsonArray>

namespace {

// A default QJsonValue is null, which keeps a missing value apart from a real 0.
QJsonValue number(const std::optional<double>& v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

} // namespace

QJsonObject toJson(const HistoryEvent& e)
{
    QJsonArray values;
    for (const HistoryValue& v : e.values)
        values.append(QJsonObject{{QStringLiteral("param"), v.param},
                                  {QStringLiteral("before"), number(v.before)},
                                  {QStringLiteral("written"), number(v.written)},
                                  {QStringLiteral("read_back"), number(v.readBack)}});
    // QJsonObject sorts its keys, so the order written here does not show in the output. The time
    // is given a fixed offset so that its text includes one.
    return QJsonObject{
        {QStringLiteral("module_id"), int(e.moduleId)},
        {QStringLiteral("module"), moduleIdText(e.moduleId)},
        {QStringLiteral("kind"), kindName(e.kind)},
        {QStringLiteral("time"), e.time.toOffsetFromUtc(e.time.offsetFromUtc()).toString(Qt::ISODateWithMs)},
        {QStringLiteral("tool"), e.tool},
        {QStringLiteral("tool_version"), e.toolVersion},
        {QStringLiteral("operator"), e.operatorName},
        {QStringLiteral("bench"), e.bench},
        {QStringLiteral("line"), e.line},
        {QStringLiteral("verdict"), e.verdict},
        {QStringLiteral("summary"), e.summary},
        {QStringLiteral("values"), values},
        {QStringLiteral("file"),
         QJsonObject{{QStringLiteral("path"), e.filePath}, {QStringLiteral("sha256"), e.fileSha256}}},
        {QStringLiteral("detail"), e.detail},
    };
}
