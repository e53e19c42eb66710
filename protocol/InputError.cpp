#include "InputError.h"

#include "Conversions.h"

#include <QHash>

namespace {

// How the message names each box that takes a typed number.
QString label(const QString& field)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("Slaveaddr"), QStringLiteral("站地址")},
        {QStringLiteral("fhGPRSaddr"), QStringLiteral("新站地址")},
        {QStringLiteral("just1"), QStringLiteral("CH1偏移值")},
        {QStringLiteral("just2"), QStringLiteral("CH2偏移值")},
        {QStringLiteral("Array_type_CH1"), QStringLiteral("CH1传感器B值")},
        {QStringLiteral("Array_type_CH2"), QStringLiteral("CH2传感器B值")},
    };
    return labels.value(field, field);
}

} // namespace

QString describe(const InputError& error, const QLocale& locale)
{
    // One sentence for every kind: the range is what the technician needs, whatever was wrong.
    const ValueLimits limits = limitsOf(error.value);
    const QString noun = limits.whole ? QStringLiteral("整数") : QStringLiteral("数");
    return QStringLiteral("%1必须是 %2 到 %3 之间的%4")
        .arg(label(error.field), scaledText(limits.min, limits.decimals, locale),
             scaledText(limits.max, limits.decimals, locale), noun);
}

QString describe(const ValueNote& note, const QLocale& locale)
{
    const ValueLimits limits = limitsOf(note.value);
    const QString sent = scaledText(note.sent, limits.decimals, locale);
    if (note.kind == ValueNote::Kind::Rounded)
        return QStringLiteral("注意: %1 %2 取整后按 %3 发送")
            .arg(label(note.field), note.typed.trimmed(), sent);
    const ValueLimits range = documentedRangeOf(note.value).value_or(limits);
    return QStringLiteral("警告: %1 %2 超出模块的设置范围 (%3~%4), 模块可能拒绝; 仍按 %5 发送")
        .arg(label(note.field), note.typed.trimmed(), scaledText(range.min, range.decimals, locale),
             scaledText(range.max, range.decimals, locale), sent);
}
