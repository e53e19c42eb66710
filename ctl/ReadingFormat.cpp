#include "ctl/ReadingFormat.h"

#include "ctl/TextTable.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

qint64 rawNumber(const Reading& r)
{
    return info(r.param).isSigned ? qint64(qint16(r.raw)) : qint64(r.raw);
}

QString name(const Reading& r)
{
    return QString::fromLatin1(info(r.param).name);
}

QString unit(const Reading& r, bool raw)
{
    return raw ? QString() : QString::fromUtf8(unitText(r.unit));
}

} // namespace

namespace ReadingFormat {

QString tableText(const Reading& r, bool raw)
{
    // A person reads the ID as the windows show it; CSV and JSON keep the one form scripts parse.
    if (r.param == Param::Id && !raw && !r.fault)
        return moduleIdShown(r.raw);
    return valueText(r, raw);
}

QString valueText(const Reading& r, bool raw)
{
    if (raw)
        return QString::number(rawNumber(r));
    if (r.fault)
        return QStringLiteral("fault");
    return plainText(r.param, r.raw);
}

QJsonValue jsonValue(const Reading& r, bool raw)
{
    if (raw)
        return QJsonValue(rawNumber(r));
    if (r.fault)
        return QJsonValue(QJsonValue::Null);
    // A position the list does not document is written as "position 12", which apply reads back as
    // that position rather than as a number of bit/s or stop bits.
    if (!info(r.param).list.empty() && !isDocumentedPosition(r.param, r.raw))
        return QStringLiteral("position %1").arg(r.raw);
    if (r.param == Param::Parity)
        return plainText(r.param, r.raw);
    return QJsonValue(r.value);
}

QString table(const QVector<Reading>& readings, bool raw)
{
    TextTable t({QStringLiteral("PARAM"), QStringLiteral("VALUE"), QStringLiteral("UNIT")});
    for (const Reading& r : readings)
        t.addRow({name(r), tableText(r, raw),
                  r.fault && !raw ? QStringLiteral("(sensor open or shorted)") : unit(r, raw)});
    return t.text();
}

QString json(const QVector<Reading>& readings, bool raw)
{
    QJsonObject o;
    for (const Reading& r : readings)
        o.insert(name(r), jsonValue(r, raw));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
}

QString csv(const QVector<Reading>& readings, bool raw)
{
    QString text = QStringLiteral("param,value,unit\n");
    for (const Reading& r : readings)
        text += QStringLiteral("%1,%2,%3\n")
                    .arg(name(r), valueText(r, raw), r.fault && !raw ? QString() : unit(r, raw));
    return text;
}

QString format(Style style, const QVector<Reading>& readings, bool raw)
{
    switch (style) {
    case Style::Json:
        return json(readings, raw);
    case Style::Csv:
        return csv(readings, raw);
    case Style::Table:
        break;
    }
    return table(readings, raw);
}

} // namespace ReadingFormat
